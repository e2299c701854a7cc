/*
 * Shows a button that opens and closes an explanation under it. The open state is a single flag in
 * WhyDisclosure: the button holds a reference to it and reads it for its triangle and its
 * accessible value, while toggle() is where it changes. The explanation's text is put together
 * from a level and a text, and can be replaced whether it is open or closed.
 */
#include "views/health/instruments/WhyDisclosure.h"

#include "design/InteractiveControl.h"
#include "design/ThemedLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace corbelan {

namespace {

const QString kTitle = QStringLiteral("Why Tessary says this");

// The borderless button: a triangle and the words, in the link colour.
class WhyButton final : public InteractiveControl
{
public:
    // open is kept by reference, so the caller must pass a variable that lasts as long as the
    // button is used, not a temporary.
    WhyButton(const WhyDisclosureStyle &style, const bool &open, QWidget *parent)
        : InteractiveControl(parent)
        , m_style(style)
        , m_open(open)
    {
        setAccessibleName(kTitle);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QString accessibleValue() const override
    {
        return m_open ? QStringLiteral("Expanded") : QStringLiteral("Collapsed");
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(m_style.font);
        // The ring's width is added on both sides, here and in the height, to leave room around
        // the text; paintEvent() takes the same inset off again.
        const qreal width = metrics.horizontalAdvance(triangle()) + m_style.buttonSpacing
                            + metrics.horizontalAdvance(kTitle) + 2 * m_style.focusRing.width;
        return {int(std::ceil(width)), int(std::ceil(metrics.height() + 2 * m_style.focusRing.width))};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFontMetricsF metrics(m_style.font);
        const qreal inset = m_style.focusRing.width;
        const QRectF line(inset, inset, width() - 2 * inset, height() - 2 * inset);
        painter.setFont(m_style.font);
        painter.setPen(resolve(m_style.triangleColor));
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, triangle());
        // The title starts after the triangle's measured width plus the gap, the same sum that
        // sizeHint() uses.
        const qreal left = line.left() + metrics.horizontalAdvance(triangle()) + m_style.buttonSpacing;
        painter.setPen(resolve(m_style.titleColor));
        painter.drawText(QRectF(left, line.top(), line.right() - left, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         kTitle);
        if (hasFocus()) {
            QPainterPath outline;
            // The outline lies 1 inside the widget's edge; a ring width of 2 gives it corners of
            // radius 4.
            outline.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), inset * 2, inset * 2);
            paintFocusRing(painter, outline, m_style.focusRing);
        }
    }

private:
    QString triangle() const { return m_open ? QStringLiteral("▾") : QStringLiteral("▸"); }

    const WhyDisclosureStyle &m_style;
    const bool &m_open;
};

} // namespace

WhyDisclosure::WhyDisclosure(const QString &text, std::optional<HealthLevel> level, const QString &identifier,
                             QWidget *parent, const WhyDisclosureStyle &style)
    : QWidget(parent)
    , m_text(text)
    , m_level(level)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(style.spacing);
    // Handing over m_open itself, not a copy, lets the button follow each toggle without being
    // told the new state.
    m_button = new WhyButton(style, m_open, this);
    m_button->setObjectName(identifier);
    m_button->setAction([this] { toggle(); });
    column->addWidget(m_button, 0, Qt::AlignLeft);
    // explanation() reads m_text and m_level, which the initialiser list has already set.
    m_explanation = new ThemedLabel(explanation(), style.font, style.explanationColor, ThemedLabel::Wrap::On, this);
    // Starts closed; from here on toggle() makes the visibility follow m_open.
    m_explanation->hide();
    column->addWidget(m_explanation);
}

QString WhyDisclosure::explanation(const QString &text, std::optional<HealthLevel> level)
{
    // If the level's label is "Fair" and the text "The disk is nearly full.", the result is "Fair.
    // The disk is nearly full."; without a level the text stands alone.
    return level ? label(*level) + QStringLiteral(". ") + text : text;
}

QString WhyDisclosure::explanation() const
{
    return explanation(m_text, m_level);
}

void WhyDisclosure::setExplanation(const QString &text, std::optional<HealthLevel> level)
{
    m_text = text;
    m_level = level;
    // The label holds its own copy of the joined text, so it has to be set again after both
    // members have changed.
    m_explanation->setText(explanation());
}

void WhyDisclosure::toggle()
{
    // The flag flips first, because the visibility below and the button's next paint both read it.
    m_open = !m_open;
    m_explanation->setVisible(m_open);
    // Changing the flag does not repaint the button by itself; without this the old triangle could
    // stay on screen.
    m_button->update();
}

} // namespace corbelan
