/*
 * Stacks a title over a message and gives the whole widget one accessible name made of both. The
 * style is read only in the constructor, and the texts live in the two labels, from which title()
 * and message() read them back.
 */
#include "views/health/instruments/UnavailableReading.h"

#include "design/DesignAccessibility.h"
#include "design/ThemedLabel.h"

#include <QVBoxLayout>

namespace corbelan {

UnavailableReading::UnavailableReading(const QString &title, const QString &message,
                                       const std::optional<QString> &identifier, QWidget *parent,
                                       const UnavailableReadingStyle &style)
    : QWidget(parent)
{
    setObjectName(identifier.value_or(QString()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(style.spacing);
    m_title = new ThemedLabel(title, style.titleFont, style.titleColor, ThemedLabel::Wrap::On, this);
    m_message = new ThemedLabel(message, style.messageFont, style.messageColor, ThemedLabel::Wrap::On, this);
    column->addWidget(m_title);
    column->addWidget(m_message);
    // A hidden label takes no room in the layout, so an empty message leaves no gap under the
    // title.
    m_message->setVisible(!message.isEmpty());
    // Leaves out the separator when there is no message, so the name does not end in a stray
    // comma.
    setAccessibleName(message.isEmpty() ? title : title + QStringLiteral(", ") + message);
    markSummarised(this, QAccessible::StaticText);
}

QString UnavailableReading::title() const
{
    return m_title->text();
}

QString UnavailableReading::message() const
{
    return m_message->text();
}

} // namespace corbelan
