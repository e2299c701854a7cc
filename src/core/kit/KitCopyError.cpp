/*
 * Builds the error that ends a kit copy, fixing its message at construction from the error number,
 * the path if known, and whether the copy was stopped.
 */
#include "kit/KitCopyError.h"

#include <cerrno>
#include <cstring>

namespace corbelan {
namespace {

QString describe(int code, const std::optional<QString> &path, bool cancelled)
{
    // A stop takes precedence, so its message shows neither the error number's text nor a path.
    if (cancelled)
        return QStringLiteral("The copy was stopped.");
    const QString reason = QString::fromLocal8Bit(std::strerror(code));
    if (path)
        return QStringLiteral("Could not copy %1: %2.").arg(*path, reason);
    return QStringLiteral("Could not copy the recovery kit files: %1.").arg(reason);
}

} // namespace

// The base class is initialised before the members, so the message is built before the path is
// moved away.
KitCopyError::KitCopyError(int code, std::optional<QString> path, bool cancelled)
    : Error(describe(code, path, cancelled))
    , m_code(code)
    , m_path(std::move(path))
    , m_cancelled(cancelled)
{
}

KitCopyError KitCopyError::cancelledByPerson()
{
    return KitCopyError(ECANCELED, std::nullopt, true);
}

} // namespace corbelan
