#include "StoreFile.h"

#include "foundation/UserDefaults.h"

#include <QFile>
#include <QStringList>

#include <cstddef>
#include <cstdint>

using namespace corbelan;
using namespace corbelan::fuzz;

// The settings file as it is found on disk; each input gets a file of its own, since the settings
// layer caches what it read per file name.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static quint64 serial = 0;
    const QString path = placeStoreFile(QStringLiteral("defaults-%1.json").arg(++serial),
                                        QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    {
        UserDefaults defaults(path);
        for (const char *key : {"appearance", "rememberMacOSSelection", "scenarioTargets.v1", "lastSection"})
            (void)defaults.value(QString::fromLatin1(key));
    }
    // Whatever the load kept aside or wrote goes, so the folder stays small.
    for (const QString &name : QDir(storeFolder()).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(QDir(storeFolder()).filePath(name));
    return 0;
}
