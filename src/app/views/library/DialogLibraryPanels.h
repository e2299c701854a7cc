#pragma once

#include "models/LibraryPanels.h"

class QWidget;

namespace corbelan {

// The library's panels as Qt file dialogs over `window`, and the file viewer through the
// desktop's URL handler.
class DialogLibraryPanels final : public LibraryPanels
{
public:
    explicit DialogLibraryPanels(QWidget *window);

    [[nodiscard]] std::optional<QString> chooseSaveFile(const QString &title, const QString &suggestedName,
                                                        const QString &fileType) override;
    [[nodiscard]] std::optional<QString> chooseFolder(const QString &title, const QString &message,
                                                      const QString &prompt) override;
    void reveal(const QString &path) override;

private:
    QWidget *m_window;
};

} // namespace corbelan
