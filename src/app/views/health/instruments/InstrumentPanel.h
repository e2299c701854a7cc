#pragma once

#include "views/health/instruments/InstrumentStyles.h"

#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

namespace corbelan {

class ThemedLabel;

// A titled card of the Health screens: the upper-cased title (a heading) with an optional
// accessory at the right end of its line, the content under it, on the instrument panel colour
// with a hairline outline. Its children stay separate accessibility elements; the panel carries
// the identifier. Subclasses and callers fill contentLayout().
class InstrumentPanel : public QWidget
{
    Q_OBJECT

public:
    InstrumentPanel(const QString &title, const QString &identifier, QWidget *parent = nullptr,
                    const InstrumentPanelStyle &style = InstrumentPanelStyle::standard());

    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] ThemedLabel *titleLabel() const { return m_titleLabel; }
    [[nodiscard]] QVBoxLayout *contentLayout() const { return m_content; }

    [[nodiscard]] QWidget *accessory() const { return m_accessory; }
    // Replaces the accessory (the panel takes it; nullptr leaves the line's end empty).
    void setAccessory(QWidget *accessory);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const InstrumentPanelStyle &m_style;
    QString m_title;
    ThemedLabel *m_titleLabel = nullptr;
    QHBoxLayout *m_titleLine = nullptr;
    QWidget *m_accessory = nullptr;
    QVBoxLayout *m_content = nullptr;
};

// Paints the instrument panel's surface over the whole of `widget`: the fill with a hairline
// outline, as every card of the Health screens has it.
void paintInstrumentSurface(QWidget &widget, const InstrumentPanelStyle &style = InstrumentPanelStyle::standard());

} // namespace corbelan
