#pragma once

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>

#include <gtest/gtest.h>

#include <csignal>

namespace corbelan {

// Starts an atomic write of `bytes` to `path` in a child process that is SIGKILLed before the
// write completes. Where the system offers unnamed temporary files (Linux's O_TMPFILE) the kill
// leaves nothing; elsewhere (macOS) it leaves "<name>.XXXXXX", as plantKilledWriteLeftover does.
inline void killDuringAtomicWrite(const QString &path, const QByteArray &bytes)
{
    // The atomic writer is QSaveFile; the child stops it where a kill during a save would.
    EXPECT_EXIT(
        {
            QSaveFile file(path);
            if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush())
                ::raise(SIGKILL);
            ::_exit(1);
        },
        testing::KilledBySignal(SIGKILL), "");
}

// The temporary file a killed atomic write of `path` leaves where temporary files are named:
// the name, a dot and six random letters (the form QSaveFile uses).
inline QString plantKilledWriteLeftover(const QString &path, const QByteArray &bytes)
{
    const QString leftover = path + QStringLiteral(".qWeRtY");
    QFile file(leftover);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    file.write(bytes);
    return leftover;
}

} // namespace corbelan
