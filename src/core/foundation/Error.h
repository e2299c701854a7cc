#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace corbelan {

// Base of every error the core throws. what() is the user-facing sentence, built where the
// failure happened, so one catch can show it without translating codes.
class Error : public std::exception
{
public:
    explicit Error(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {
    }

    [[nodiscard]] const QString &message() const noexcept { return m_message; }
    [[nodiscard]] const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace corbelan
