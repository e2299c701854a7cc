#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace corbelan::fuzz {

// Stops the run with a finding: which rule broke, and the text that shows it.
[[noreturn]] inline void fault(const char *what, const QByteArray &text)
{
    std::fprintf(stderr, "%s:\n%s\n", what, text.constData());
    std::abort();
}

[[noreturn]] inline void fault(const char *what, const QString &text)
{
    fault(what, text.toUtf8());
}

} // namespace corbelan::fuzz
