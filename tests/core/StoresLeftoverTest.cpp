// A save killed half-way leaves "<file>.XXXXXX" holding the data; each store removes its own when
// it next loads, and leaves anything that is not its own.

#include "foundation/AtomicFile.h"
#include "kit/SavedRecoveryKitStore.h"
#include "library/MacLibraryStore.h"
#include "library/MacMaintenanceJournal.h"
#include "media/PatcherDownloadRegistry.h"
#include "platform/VolumeIdentityReading.h"

#include "CaseName.h"
#include "core/KilledWrite.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace corbelan {
namespace {

class NoVolume final : public VolumeIdentityReading
{
public:
    std::optional<QString> identity(const QString &) const override { return std::nullopt; }
};

struct LeftoverCase
{
    const char *name;
    const char *file;
    std::function<void(const QString &file)> load;
};

class StoresLeftoverTest : public testing::TestWithParam<LeftoverCase>
{
};

TEST_P(StoresLeftoverTest, LoadingRemovesTheStoresOwnLeftoversOnly)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QString::fromLatin1(GetParam().file));
    const QString leftover = plantKilledWriteLeftover(file, QByteArray("[{\"secret\":true}]"));
    const QString other = plantKilledWriteLeftover(folder.filePath(QStringLiteral("Other.json")), QByteArray("x"));
    GetParam().load(file);
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_TRUE(QFileInfo::exists(other));
}

INSTANTIATE_TEST_SUITE_P(
    Stores, StoresLeftoverTest,
    testing::Values(
        LeftoverCase{"library", "Library.json", [](const QString &file) { (void)MacLibraryStore(file).load(); }},
        LeftoverCase{"journal", "Journal.json", [](const QString &file) { (void)MacMaintenanceJournal(file).load(); }},
        LeftoverCase{"download_registry", "Downloads.json",
                     [](const QString &file) { (void)PatcherDownloadRegistry(file).load(); }},
        LeftoverCase{"remembered_kits", "RecoveryKitLocations.json",
                     [](const QString &file) {
                         (void)SavedRecoveryKitStore(file, std::make_shared<NoVolume>(), QString())
                             .restore(QStringLiteral("plan"));
                     }}),
    CaseName());

} // namespace
} // namespace corbelan
