#pragma once

#include <QLocale>

namespace corbelan::testing {

// Sets the user's locale for one test and puts the previous one back.
class LocaleScope final
{
public:
    explicit LocaleScope(const char *name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~LocaleScope() { QLocale::setDefault(m_previous); }
    LocaleScope(const LocaleScope &) = delete;
    LocaleScope &operator=(const LocaleScope &) = delete;

private:
    QLocale m_previous;
};

} // namespace corbelan::testing
