#pragma once

#include "design/Styles.h"

#include <QComboBox>
#include <QLineEdit>

namespace corbelan {

// A single-line text field with a rounded border and a placeholder, in the theme's colours.
// The placeholder doubles as the accessible description; the caller gives the accessible name.
class TextField final : public QLineEdit
{
    Q_OBJECT

public:
    TextField(const QString &placeholder, const QString &identifier, QWidget *parent = nullptr,
              const FieldStyle &style = FieldStyle::standard());

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyPalette();

    const FieldStyle &m_style;
};

// A pop-up menu of choices in the same frame as the text field, drawn faded while disabled. The
// wheel changes the choice only while the picker has the focus; otherwise it scrolls the page
// the pointer passes over, and a click or Tab gives the focus.
class MenuPicker final : public QComboBox
{
    Q_OBJECT

public:
    MenuPicker(const QString &label, const QString &identifier, QWidget *parent = nullptr,
               const FieldStyle &style = FieldStyle::standard());

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Escape over the open list closes the list and goes no further.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyPalette();

    const FieldStyle &m_style;
};

} // namespace corbelan
