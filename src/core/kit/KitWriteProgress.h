#pragma once

#include <QString>

namespace corbelan {

// How far the writing of one recovery kit has come.
struct KitWriteProgress
{
    qint64 copiedBytes = 0; // never above totalBytes
    qint64 totalBytes = 0;  // the plan page, the package and the app copy
    QString item;           // the name of the item being written
    int itemIndex = 0;      // 1-based
    int itemCount = 0;

    bool operator==(const KitWriteProgress &) const = default;
};

} // namespace corbelan
