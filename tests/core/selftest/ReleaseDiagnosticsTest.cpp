/*
 * Drives the complete release diagnostics with canned hardware and preparation readings inside a
 * temporary folder that belongs to one test. The passing runs check the report, its JSON keys and
 * the scratch folder; the failing ones check which error comes out and that nothing stays behind.
 * The preparation double serves as input and as probe: the hints it collects show what the run
 * worked out about the Mac, and an empty list shows that the run stopped before reaching it.
 */
#include "selftest/ReleaseDiagnostics.h"

#include "compat/engine/CompatibilityError.h"
#include "compat/engine/CompatibilityService.h"
#include "selftest/SelfTestJson.h"
#include "system/HardwareScanner.h"
#include "system/PreparationScanner.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

class FixedHardware final : public HardwareScanning
{
public:
    explicit FixedHardware(HardwareProfile profile)
        : m_profile(std::move(profile))
    {
    }
    HardwareProfile scan() const override { return m_profile; }

private:
    HardwareProfile m_profile;
};

// Remembers the portability hint it was given and, when told a folder, what that folder held
// while the run read this Mac.
class RecordingPreparation final : public PreparationScanning
{
public:
    // The interface makes this method const, so what it records has to live in mutable members.
    // The storage figure it returns is the one the first test expects to find again in the report.
    PreparationFindings scan(std::optional<bool> portable) const override
    {
        hints.append(portable);
        // An empty path switches the listing off; only the scratch folder test sets one.
        if (!watched.isEmpty())
            seen = QDir(watched).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        PreparationFindings findings;
        findings.checkedAt = QStringLiteral("2026-01-02T03:04:05Z");
        findings.storage = StorageFinding(120'000'000'000);
        return findings;
    }
    mutable QList<std::optional<bool>> hints;
    QString watched;
    mutable QStringList seen;
};

// The model has to be one the catalog knows as portable, since the tests expect the hint true for
// it.
HardwareProfile macBook()
{
    HardwareProfile profile;
    profile.modelIdentifier = QStringLiteral("MacBookPro11,3");
    profile.osVersion = QStringLiteral("11.7");
    return profile;
}

// GoogleTest builds a new fixture for each test, so the list of hints starts empty and the folder
// starts without entries.
class ReleaseDiagnosticsRun : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running with a folder that could not be
    // created.
    void SetUp() override { ASSERT_TRUE(temporary.isValid()); }

    // Hidden entries are included, so a forgotten dot file counts as left over too.
    [[nodiscard]] QStringList leftOver() const
    {
        return QDir(temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Without an argument the engine function stays empty and the run uses its own engine; a test
    // passes one to replace it.
    ReleaseDiagnostics::Setting setting(std::function<std::unique_ptr<CompatibilityService>()> engine = {}) const
    {
        return {temporary.path(), std::move(engine)};
    }

    QTemporaryDir temporary;
    RecordingPreparation preparation;
};

TEST_F(ReleaseDiagnosticsRun, ShippedPackagePassesEveryCheckAndCleansUp)
{
    const ReleaseDiagnostics::Report report =
        ReleaseDiagnostics::run(FixedHardware(macBook()), preparation, std::nullopt, setting());
    EXPECT_TRUE(report.passed);
    // The count is exact, so adding or removing a check in the run means changing this number as
    // well.
    EXPECT_EQ(report.checks, 48);
    EXPECT_FALSE(report.networkRequired);
    // A lower bound lets the catalog grow without touching this test.
    EXPECT_GT(report.catalogModels, 100);
    EXPECT_FALSE(report.knowledgeVersion.isEmpty());
    EXPECT_EQ(report.liveProfile, macBook());
    EXPECT_EQ(report.liveStatus, QStringLiteral("experimental"));
    EXPECT_EQ(report.preparation.storage.availableBytes, 120'000'000'000);
    // A MacBook of the catalog is portable.
    EXPECT_EQ(preparation.hints, (QList<std::optional<bool>>{true}));
    EXPECT_TRUE(leftOver().isEmpty()) << leftOver().join(u' ').toStdString();

    const QJsonObject object = toJson(report);
    // QJsonObject returns its keys sorted, so the expected names must be listed alphabetically.
    EXPECT_EQ(object.keys(), (QStringList{"catalogModels", "checks", "knowledgeVersion", "liveProfile", "liveStatus",
                                          "networkRequired", "passed", "preparation"}));
}

// The run works in one folder of the temporary folder, named with the data folder's prefix and an
// upper-case UUID, and removes it at the end.
TEST_F(ReleaseDiagnosticsRun, WorksInOneScratchFolderNamedForTheDataFolder)
{
    // The scratch folder is gone once the run returns, so its name can only be caught from inside,
    // while the preparation scan takes place.
    preparation.watched = temporary.path();
    ASSERT_TRUE(ReleaseDiagnostics::run(FixedHardware(macBook()), preparation, std::nullopt, setting()).passed);
    ASSERT_EQ(preparation.seen.size(), 1) << preparation.seen.join(u' ').toStdString();
    const QString name = preparation.seen.constFirst();
    ASSERT_TRUE(name.startsWith(QStringLiteral("Corbelan-release-check-"))) << name.toStdString();
    const QString uuid = name.mid(QStringLiteral("Corbelan-release-check-").size());
    // Parsing yields a null UUID for malformed text but accepts either letter case, which is why
    // upper case is checked separately.
    EXPECT_FALSE(QUuid::fromString(uuid).isNull()) << uuid.toStdString();
    EXPECT_EQ(uuid, uuid.toUpper());
    EXPECT_TRUE(leftOver().isEmpty());
}

TEST_F(ReleaseDiagnosticsRun, UnknownOrUnreadMacHasNoPortabilityHint)
{
    HardwareProfile unknown;
    unknown.modelIdentifier = QStringLiteral("Mac99,99");
    EXPECT_TRUE(ReleaseDiagnostics::run(FixedHardware(unknown), preparation, std::nullopt, setting()).passed);
    EXPECT_TRUE(ReleaseDiagnostics::run(FixedHardware(HardwareProfile{}), preparation, std::nullopt, setting()).passed);
    // Both runs add an entry: a model outside the catalog and a profile without any model each
    // give no hint, rather than false.
    EXPECT_EQ(preparation.hints, (QList<std::optional<bool>>{std::nullopt, std::nullopt}));
    EXPECT_TRUE(leftOver().isEmpty());
}

TEST_F(ReleaseDiagnosticsRun, MissingPackageThrowsItsErrorBeforeAnyFolder)
{
    QTemporaryDir emptyPackage;
    try {
        (void)ReleaseDiagnostics::run(FixedHardware(macBook()), preparation, std::nullopt, setting([&] {
                                          return std::make_unique<CompatibilityService>(emptyPackage.path());
                                      }));
        // Reached only when nothing was thrown; without it a normal return would skip the check of
        // the message.
        FAIL() << "the run should have thrown";
    } catch (const CompatibilityError &error) {
        EXPECT_STREQ(error.what(), "The local compatibility engine could not be loaded.");
    }
    EXPECT_TRUE(leftOver().isEmpty());
    // The engine error ends the run before the preparation scan is asked for anything.
    EXPECT_TRUE(preparation.hints.isEmpty());
}

TEST_F(ReleaseDiagnosticsRun, KitDisagreeingAboutTheAppCopyFailsAndCleansUp)
{
    // A folder that is no copy of the program: the kit carries none, which the run was told it would.
    QTemporaryDir notTheProgram;
    try {
        (void)ReleaseDiagnostics::run(FixedHardware(macBook()), preparation, notTheProgram.path(), setting());
        FAIL() << "the run should have thrown";
    } catch (const ReleaseDiagnostics::Failure &failure) {
        // The label is the bare name of the check, while what() puts a fixed sentence in front of
        // it.
        EXPECT_EQ(failure.label(), QStringLiteral("recovery kit"));
        EXPECT_STREQ(failure.what(), "Production diagnostic invariant failed: recovery kit");
    }
    EXPECT_TRUE(leftOver().isEmpty()) << leftOver().join(u' ').toStdString();
    EXPECT_TRUE(preparation.hints.isEmpty()) << "later checks are not attempted";
}

} // namespace
} // namespace corbelan
