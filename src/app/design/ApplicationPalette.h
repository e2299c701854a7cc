#pragma once

#include <QObject>
#include <QPalette>
#include <QString>

namespace corbelan {

// The application palette in the theme's colours, so what the toolkit draws by itself (pop-up
// menus, file and message dialogs, scroll bars, tool tips) follows the appearance with the
// painted controls, and the desktop's style with scroll bars in the theme's colours. While it
// exists, "system" is judged by the desktop's stated colour scheme, else by the desktop's own
// palette, taken before the themed one replaced it; at its end that palette, the desktop's style
// and the desktop's own source come back. Main thread only.
class ApplicationPalette final : public QObject
{
    Q_OBJECT

public:
    explicit ApplicationPalette(QObject *parent = nullptr);
    ~ApplicationPalette() override;

    // The themed palette for the current appearance over the desktop's `desktop`.
    [[nodiscard]] static QPalette themed(const QPalette &desktop);

private:
    void apply();

    QPalette m_desktop;
    QString m_desktopStyle;
};

} // namespace corbelan
