#pragma once

#include <QWidget>

namespace corbelan {

class ThemedLabel;

// One bulleted line: a secondary bullet before the text in the text colour, 8 points apart and
// on one first baseline; wrapped lines keep clear of the bullet.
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
