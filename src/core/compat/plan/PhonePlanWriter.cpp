#include "PhonePlanWriter.h"

#include "PlanExportError.h"
#include "foundation/AtomicFile.h"

#include <QDir>

namespace corbelan::PhonePlanWriter {

void write(const QString &html, const QUrl &destination)
{
    // Only a local file named by an absolute path: a relative one would land wherever the
    // process happens to be.
    if (!destination.isLocalFile() || !QDir::isAbsolutePath(destination.toLocalFile()))
        throw PlanExportError::invalidDocument();
    const QByteArray bytes = html.toUtf8();
    if (bytes.isEmpty() || bytes.size() > kMaximumBytes)
        throw PlanExportError::invalidDocument();
    writeFileAtomically(destination.toLocalFile(), bytes);
}

} // namespace corbelan::PhonePlanWriter
