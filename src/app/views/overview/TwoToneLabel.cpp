#include "views/overview/TwoToneLabel.h"

#include "design/Appearance.h"

namespace corbelan {

namespace {

QString span(const TwoToneLabel::Part &part)
{
    const QString weight = part.semibold ? QStringLiteral(" font-weight:600;") : QString();
    return QStringLiteral("<span style=\"color:%1;%2\">%3</span>")
        .arg(Appearance::shared().resolve(part.color).name(QColor::HexRgb), weight, part.text.toHtmlEscaped());
}

} // namespace

TwoToneLabel::TwoToneLabel(const Part &lead, const Part &rest, const QFont &font, QWidget *parent)
    : QLabel(parent)
    , m_lead(lead)
    , m_rest(rest)
{
    setFont(font);
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAccessibleName(plainText());
    render();
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { render(); });
}

void TwoToneLabel::render()
{
    setText(span(m_lead) + span(m_rest));
}

} // namespace corbelan
