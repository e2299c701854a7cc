#include "design/KeyValueRow.h"

#include "design/ThemedLabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>

#include <algorithm>

namespace corbelan {

KeyValueRow::KeyValueRow(const QString &key, const QString &value, Text text, const std::optional<QString> &identifier,
                         QWidget *parent, const KeyValueRowStyle &style)
    : QWidget(parent)
    , m_key(new ThemedLabel(key, style.keyFont, style.keyColor, ThemedLabel::Wrap::On, this))
    , m_value(new ThemedLabel(value, text == Text::Monospaced ? style.monoFont : style.valueFont, style.valueColor,
                              ThemedLabel::Wrap::On, this, ThemedLabel::Selection::On))
{
    m_key->setFixedWidth(style.keyWidth);
    m_value->setObjectName(identifier.value_or(QString()));
    // Keep the label's height-for-width flag: wrapped values take the height their lines need.
    QSizePolicy valuePolicy = m_value->sizePolicy();
    valuePolicy.setHorizontalPolicy(QSizePolicy::Expanding);
    m_value->setSizePolicy(valuePolicy);

    // Key and value share their first baseline: the smaller key font starts lower.
    const int keyAscent = QFontMetrics(m_key->font()).ascent();
    const int valueAscent = QFontMetrics(m_value->font()).ascent();
    const int shift = std::abs(valueAscent - keyAscent);
    m_key->setContentsMargins(0, valueAscent > keyAscent ? shift : 0, 0, 0);
    m_value->setContentsMargins(0, keyAscent > valueAscent ? shift : 0, 0, 0);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, style.verticalPadding, 0, style.verticalPadding);
    layout->setSpacing(style.spacing);
    layout->addWidget(m_key);
    layout->addWidget(m_value, 1);
}

} // namespace corbelan
