#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdlib>

namespace corbelan::fuzz {

// One private folder for the whole run; each input replaces the store's file in it.
inline const QString &storeFolder()
{
    static const QString folder = [] {
        // Memory-backed where there is one: the stores sync every file they write.
        const QString memoryBacked = QStringLiteral("/dev/shm");
        const QString parent = QFileInfo(memoryBacked).isWritable() ? memoryBacked : QDir::tempPath();
        QByteArray pattern = QFile::encodeName(parent) + "/tessary-fuzz-XXXXXX";
        const char *made = ::mkdtemp(pattern.data());
        if (!made)
            std::abort();
        return QString::fromLocal8Bit(made);
    }();
    return folder;
}

// A plain write: the harness needs the bytes in place, not the program's synced atomic writes.
inline QString placeStoreFile(const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(storeFolder()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    return path;
}

} // namespace corbelan::fuzz
