/*
 * Supplies fixed dates, sample records and small file helpers for the library tests.
 */
#pragma once

#include "library/SavedMac.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QTimeZone>
#include <QUuid>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace corbelan::librarytest {

// Fixed in January 2025, UTC: at(3) is 09:15 on the 3rd.
inline QDateTime at(int day, int hour = 9)
{
    return QDateTime(QDate(2025, 1, day), QTime(hour, 15), QTimeZone::utc());
}

// The id is new on each call, so two records with equal arguments still differ.
inline SavedMac savedMac(const QString &model, const QString &installed, double target, int day = 1)
{
    SavedMac mac;
    mac.id = QUuid::createUuid();
    mac.label = QStringLiteral("Studio Mac");
    mac.modelIdentifier = model;
    mac.installedOS = installed;
    mac.targetMajor = target;
    mac.savedAt = at(day);
    return mac;
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // An unreadable file and an empty one look the same here.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The parent folder must exist.
inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The permission bits of `path`, as `stat` prints them (0700, 0600).
inline unsigned modeOf(const QString &path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // Drops the file type bits. A result of 0 can also mean that `stat` failed.
    return info.st_mode & 07777;
}

} // namespace corbelan::librarytest
