/*
 * Checks how Preferences reads, stores and publishes the settings kept in a user-defaults JSON
 * file. PreferencesFile plays the other process: it writes the file before a Preferences is opened
 * on it and reads it back afterwards. A table of stored values covers reading and its fallbacks,
 * and the remaining tests cover writing, the last section and the appearance signal.
 */
#include "models/Preferences.h"

#include "CaseName.h"
#include "foundation/EnumTable.h"
#include "foundation/UserDefaults.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using Appearance = Preferences::Appearance;

// The user-defaults file as another process would have written it, and as it reads back.
class PreferencesFile
{
public:
    // The file does not exist until something is written, so a test that opens without calling
    // write starts from a missing file.
    [[nodiscard]] QString path() const { return m_folder.filePath(QStringLiteral("defaults.json")); }

    // The QFile closes on return, so the content is complete on disk before a test opens it.
    void write(const QJsonObject &values) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(values).toJson());
    }

    // A file that cannot be opened reads as an empty object, the same as one without settings.
    [[nodiscard]] QJsonObject read() const
    {
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // Makes a new UserDefaults over the same path for each call, so a second open plays the part
    // of the next process and finds what the first one left in the file.
    [[nodiscard]] std::unique_ptr<Preferences> open() const
    {
        return std::make_unique<Preferences>(std::make_shared<UserDefaults>(path()));
    }

private:
    // Deletes the folder with this object, so it has to outlive the Preferences opened on it.
    QTemporaryDir m_folder;
};

// The stored object, followed by the four values expected from it. The name becomes part of the
// test's name through CaseName.
struct StoredCase
{
    const char *name;
    QJsonObject stored;
    Appearance appearance;
    bool showTechnicalDetails;
    bool reopenLastSection;
    bool rememberTarget;
};

class PreferencesReadingTest : public ::testing::TestWithParam<StoredCase>
{
};

TEST_P(PreferencesReadingTest, ReadsEachKeyAsStoredOrFallsBack)
{
    const StoredCase &stored = GetParam();
    PreferencesFile file;
    file.write(stored.stored);
    const auto preferences = file.open();

    EXPECT_EQ(preferences->appearance(), stored.appearance);
    EXPECT_EQ(preferences->showTechnicalDetails(), stored.showTechnicalDetails);
    EXPECT_EQ(preferences->reopenLastSection(), stored.reopenLastSection);
    EXPECT_EQ(preferences->rememberTarget(), stored.rememberTarget);
}

// The keys as QString, which lets them be used directly in the JSON objects below.
const QString kAppearance = QLatin1String(Preferences::kAppearanceKey);
const QString kDetails = QLatin1String(Preferences::kShowTechnicalDetailsKey);
const QString kReopen = QLatin1String(Preferences::kReopenLastSectionKey);
const QString kRemember = QLatin1String(Preferences::kRememberTargetKey);

// Appearance needs the exact lower-case text; "Dark" or the number 2 gives System. Reopening and
// remembering take a JSON Boolean and nothing else, so the text "true" leaves reopening off and
// the text "false" or the number 0 leaves remembering on, their defaults. For the technical
// details 1 and "YES" count as true, while "on" does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreferencesReadingTest,
    ::testing::Values(
        StoredCase{"emptyDomain", {}, Appearance::System, false, false, true},
        StoredCase{"everySettingStored",
                   {{kAppearance, QStringLiteral("dark")}, {kDetails, true}, {kReopen, true}, {kRemember, false}},
                   Appearance::Dark,
                   true,
                   true,
                   false},
        StoredCase{"lightAppearance", {{kAppearance, QStringLiteral("light")}}, Appearance::Light, false, false, true},
        StoredCase{
            "appearanceInOtherCase", {{kAppearance, QStringLiteral("Dark")}}, Appearance::System, false, false, true},
        StoredCase{"appearanceNotAText", {{kAppearance, 2}}, Appearance::System, false, false, true},
        StoredCase{
            "rememberStoredAsText", {{kRemember, QStringLiteral("false")}}, Appearance::System, false, false, true},
        StoredCase{"rememberStoredAsNumber", {{kRemember, 0}}, Appearance::System, false, false, true},
        StoredCase{"reopenStoredAsText", {{kReopen, QStringLiteral("true")}}, Appearance::System, false, false, true},
        // Technical details take the store's own Boolean reading, which accepts numbers and words.
        StoredCase{"detailsStoredAsNumber", {{kDetails, 1}}, Appearance::System, true, false, true},
        StoredCase{"detailsStoredAsWord", {{kDetails, QStringLiteral("YES")}}, Appearance::System, true, false, true},
        StoredCase{
            "detailsStoredAsOtherText", {{kDetails, QStringLiteral("on")}}, Appearance::System, false, false, true}),
    CaseName());

TEST(PreferencesTest, ReadingWritesNothingBack)
{
    PreferencesFile file;
    // Both values are ones that reading rejects, so a Preferences that stored its fallbacks would
    // replace them with "system" and true.
    file.write({{kAppearance, QStringLiteral("Dark")}, {kRemember, QStringLiteral("no")}});
    // Destroys the object at once, so that anything written at its end would show in the file too.
    file.open().reset();

    EXPECT_EQ(file.read(), (QJsonObject{{kAppearance, QStringLiteral("Dark")}, {kRemember, QStringLiteral("no")}}));
}

TEST(PreferencesTest, SettingsAreWrittenWithTheirTypesForTheNextProcess)
{
    PreferencesFile file;
    {
        // Scoped so that the first Preferences is gone before the file is read.
        const auto preferences = file.open();
        preferences->setShowTechnicalDetails(true);
        preferences->setReopenLastSection(true);
        preferences->setRememberTarget(false);
        preferences->setLastSection(QStringLiteral("health"));
        // Offered because reopening was switched on two lines earlier; with it off the stored
        // section is withheld.
        EXPECT_EQ(preferences->lastSection(), QStringLiteral("health"));
    }
    // Compares the whole object: the switches must be JSON Booleans, as reopening and remembering
    // are not read from text, and the appearance, which was never set, must not appear.
    EXPECT_EQ(file.read(), (QJsonObject{{kDetails, true},
                                        {kReopen, true},
                                        {kRemember, false},
                                        {QLatin1String(Preferences::kLastSectionKey), QStringLiteral("health")}}));

    const auto reread = file.open();
    EXPECT_TRUE(reread->showTechnicalDetails());
    EXPECT_FALSE(reread->rememberTarget());
    EXPECT_EQ(reread->lastSection(), QStringLiteral("health"));
}

TEST(PreferencesTest, TheLastSectionIsOfferedOnlyWhileReopeningIsOn)
{
    PreferencesFile file;
    file.write({{QLatin1String(Preferences::kLastSectionKey), QStringLiteral("health")}});
    const auto preferences = file.open();
    // The section is in the file, but reopening is off by default, so nothing is offered.
    EXPECT_FALSE(preferences->lastSection().has_value());

    // Switching this on brings back the section stored earlier, so withholding it had not deleted
    // it.
    preferences->setReopenLastSection(true);
    EXPECT_EQ(preferences->lastSection(), QStringLiteral("health"));

    // Passing no section removes the key instead of storing an empty text. Reopening is still on,
    // so the missing value comes from the removal.
    preferences->setLastSection(std::nullopt);
    EXPECT_FALSE(preferences->lastSection().has_value());
    EXPECT_FALSE(preferences->defaults().contains(QLatin1String(Preferences::kLastSectionKey)));
}

TEST(PreferencesTest, ChoosingAnAppearanceStoresAndPublishesIt)
{
    PreferencesFile file;
    const auto preferences = file.open();
    QSignalSpy changes(preferences.get(), &Preferences::appearanceChanged);

    preferences->setAppearance(Appearance::Dark);
    EXPECT_EQ(changes.last().at(0).value<Appearance>(), Appearance::Dark);
    EXPECT_EQ(preferences->defaults().value(kAppearance).toString(), QStringLiteral("dark"));

    // Going back to the default stores the text "system" and does not remove the key.
    preferences->setAppearance(Appearance::System);
    preferences->setAppearance(Appearance::System);
    EXPECT_EQ(preferences->appearance(), Appearance::System);
    EXPECT_EQ(preferences->defaults().value(kAppearance).toString(), QStringLiteral("system"));
    // Every assignment is published, also a repeated one.
    EXPECT_EQ(changes.count(), 3);
}

TEST(PreferencesTest, AppearancesListInTheSettingsOrderWithTheirTitles)
{
    QStringList titles;
    QStringList raws;
    // Collects both columns in one pass, so the two comparisons below check the order as well as
    // the texts. The raw texts are the ones the defaults file holds, and changing one would make
    // stored choices fall back to System.
    for (Appearance appearance : Preferences::allAppearances()) {
        titles << Preferences::title(appearance);
        raws << Preferences::appearanceTable().toRaw(appearance);
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Match System"), QStringLiteral("Light"), QStringLiteral("Dark")}));
    EXPECT_EQ(raws, (QStringList{QStringLiteral("system"), QStringLiteral("light"), QStringLiteral("dark")}));
}

} // namespace
} // namespace corbelan
