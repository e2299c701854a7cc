#pragma once

#include <QByteArray>
#include <QFile>

#include <functional>
#include <optional>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Present only in a program built with AddressSanitizer.
extern "C" void __asan_init() __attribute__((weak));

namespace corbelan {

// What AddressSanitizer keeps of freed memory before it reuses any (its quarantine, 256 MiB by
// default), which a peak of resident memory counts too; nothing in an ordinary build.
inline qint64 sanitizerQuarantineBytes()
{
    return &__asan_init != nullptr ? qint64{256} << 20 : 0;
}

// How far the process's resident memory rose above where it stood while `work` ran, in bytes, from
// the kernel's own counters: the high-water mark (VmHWM) is reset first through clear_refs, and the
// memory freed before is handed back so that `work` cannot reuse it unseen. Nothing when the mark
// cannot be reset.
inline std::optional<qint64> peakMemoryGrowth(const std::function<void()> &work)
{
    const auto statusKiB = [](const QByteArray &field) -> std::optional<qint64> {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return std::nullopt;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith(field + ':'))
                return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
        }
        return std::nullopt;
    };
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (!clearRefs.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || clearRefs.write("5") != 1)
        return std::nullopt;
    clearRefs.close();
    const std::optional<qint64> before = statusKiB("VmRSS");
    work();
    const std::optional<qint64> peak = statusKiB("VmHWM");
    if (!before || !peak)
        return std::nullopt;
    return (*peak - *before) * 1024;
}

} // namespace corbelan
