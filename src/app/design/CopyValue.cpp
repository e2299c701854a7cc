#include "design/CopyValue.h"

#include "design/Announcer.h"
#include "design/ThemedLabel.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace corbelan {

namespace {

const QString kCopySymbol = QStringLiteral("\u29C9");
const QString kCopied = QStringLiteral("Copied");

// The button beside the value: "⧉", or "Copied" while the confirmation lasts.
class CopyButton final : public InteractiveControl
{
public:
    CopyButton(const CopyValueStyle &style, QWidget *parent)
        : InteractiveControl(parent)
        , m_style(style)
    {
        setFont(m_style.buttonFont);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    void setShowingCopied(bool copied)
    {
        m_copied = copied;
        updateGeometry();
        update();
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        const int textWidth = int(std::ceil(metrics.horizontalAdvance(m_copied ? kCopied : kCopySymbol)));
        const int textHeight = int(std::ceil(metrics.height()));
        return {std::max(textWidth, m_style.buttonMinimum), std::max(textHeight, m_style.buttonMinimum)};
    }

    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(font());
        const QColor color = resolve(isHovered() ? m_style.buttonHoverColor : m_style.buttonColor);
        painter.setPen(color);
        if (m_copied || QFontMetricsF(font()).inFontUcs4(kCopySymbol.at(0).unicode()))
            painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_copied ? kCopied : kCopySymbol);
        else
            paintJoinedSquares(painter, color);
        const qreal inset = m_style.focusRing.width / 2;
        QPainterPath ring;
        ring.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_style.focusRadius,
                            m_style.focusRadius);
        paintFocusRing(painter, ring, m_style.focusRing);
    }

private:
    // The two joined squares of the copy character, for fonts that lack it.
    void paintJoinedSquares(QPainter &painter, const QColor &color) const
    {
        const qreal side = QFontMetricsF(font()).xHeight() * m_style.copySymbolScale;
        const qreal offset = side / 3;
        const QPointF origin = QRectF(rect()).center() - QPointF((side + offset) / 2, (side + offset) / 2);
        painter.setPen(QPen(color, m_style.copySymbolLineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(origin + QPointF(offset, 0), QSizeF(side, side)));
        painter.drawRect(QRectF(origin + QPointF(0, offset), QSizeF(side, side)));
    }

    const CopyValueStyle &m_style;
    bool m_copied = false;
};

} // namespace

CopyValue::CopyValue(const QString &label, const QString &value, const QString &identifier, QWidget *parent,
                     DelayedTaskScheduler scheduler, const CopyValueStyle &style)
    : QWidget(parent)
    , m_style(style)
    , m_label(label)
    , m_text(value)
    , m_scheduler(std::move(scheduler))
    , m_value(new ThemedLabel(value, style.valueFont, style.valueColor, ThemedLabel::Wrap::On, this))
    , m_button(new CopyButton(style, this))
{
    if (!m_scheduler) {
        m_scheduler = [this](std::chrono::milliseconds delay, std::function<void()> task) {
            QTimer::singleShot(delay, this, std::move(task));
        };
    }
    m_value->setObjectName(identifier);
    m_button->setObjectName(QStringLiteral("copy-") + identifier);
    m_button->setAccessibleName(QStringLiteral("Copy ") + m_label);
    m_button->setAction([this] { copy(); });

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m_style.spacing);
    layout->addWidget(m_value, 1, Qt::AlignVCenter);
    layout->addWidget(m_button, 0, Qt::AlignVCenter);
}

void CopyValue::copy()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_text);

    m_copied = true;
    static_cast<CopyButton *>(m_button)->setShowingCopied(true);
    const int generation = ++m_copyGeneration;
    Announcer::announce(QStringLiteral("Copied ") + m_label);

    // Only the latest copy may end the confirmation, so a second press extends it.
    QPointer<CopyValue> self(this);
    m_scheduler(std::chrono::milliseconds(m_style.confirmationMs), [self, generation] {
        if (!self || self->m_copyGeneration != generation)
            return;
        self->m_copied = false;
        static_cast<CopyButton *>(self->m_button)->setShowingCopied(false);
    });
}

} // namespace corbelan
