#pragma once

#include <QString>
#include <QUrl>

namespace corbelan {

// Puts the phone-friendly HTML copy of a plan into a file.
namespace PhonePlanWriter {

// The largest document written, in UTF-8 bytes.
inline constexpr qsizetype kMaximumBytes = 2097152;

// Writes `html` as UTF-8 to `destination`, atomically, replacing any file there, with the
// process's default mode. Throws PlanExportError (invalidDocument) before anything is written
// when the destination is not a local file path or the text is empty or over kMaximumBytes; a
// failed write throws the file system's FileError and leaves the destination as it was. Creates
// no folder.
void write(const QString &html, const QUrl &destination);

} // namespace PhonePlanWriter
} // namespace corbelan
