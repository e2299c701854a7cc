#pragma once

#include "foundation/AtomicFile.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>

namespace corbelan {

// Starts writeFileAtomically(path, bytes) in a child process that is SIGKILLed half-way, once the
// first half of the bytes is in the temporary file, and answers the temporary file the kill left
// beside `path` (empty, with a test failure, when there is not exactly one new one).
inline QString killDuringAtomicWrite(const QString &path, const QByteArray &bytes)
{
    const QFileInfo target(path);
    const auto isTarget = [name = target.fileName()](const QString &other) { return other == name; };
    const QStringList before = leftoverTemporaryFiles(target.absolutePath(), isTarget);
    EXPECT_EXIT(
        {
            qsizetype offset = 0;
            writeFileAtomically(path, [&](char *buffer, qsizetype capacity) -> qsizetype {
                if (offset >= bytes.size() / 2)
                    ::raise(SIGKILL);
                const qsizetype count = std::min(capacity, bytes.size() / 2 - offset);
                std::memcpy(buffer, bytes.constData() + offset, static_cast<size_t>(count));
                offset += count;
                return count;
            });
            ::_exit(1);
        },
        testing::KilledBySignal(SIGKILL), "");
    QStringList left = leftoverTemporaryFiles(target.absolutePath(), isTarget);
    for (const QString &old : before)
        left.removeAll(old);
    EXPECT_EQ(left.size(), 1) << "a killed write left " << left.size() << " temporary files";
    return left.size() == 1 ? left.first() : QString();
}

} // namespace corbelan
