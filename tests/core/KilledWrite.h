#pragma once

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>

#include <gtest/gtest.h>

#include <csignal>

namespace corbelan {

// Starts a QSaveFile write of `bytes` to `path` in a child process that is SIGKILLed before the
// commit. This is only the settings layer's kind of write: with Linux's unnamed temporary files
// it leaves nothing. The program's own atomic writer names its temporary file, so a kill during a
// real save leaves "<name>.XXXXXX" with the bytes written so far on every system (and QSaveFile
// too leaves a complete named copy when killed between naming its file and the rename), as
// plantKilledWriteLeftover does; each store removes its own leftovers when it loads.
inline void killDuringAtomicWrite(const QString &path, const QByteArray &bytes)
{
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
