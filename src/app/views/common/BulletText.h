#pragma once

#include <QWidget>

namespace corbelan {

class ThemedLabel;

// One bulleted line in the secondary text colour; wrapped lines keep clear of the bullet.
class BulletText final : public QWidget
{
    Q_OBJECT

public:
    explicit BulletText(const QString &text, QWidget *parent = nullptr);

    [[nodiscard]] ThemedLabel *textLabel() const { return m_text; }

private:
    ThemedLabel *m_text = nullptr;
};

} // namespace corbelan
