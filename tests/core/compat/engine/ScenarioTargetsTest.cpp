/*
 * Tests how a chosen macOS target is kept per scenario key in two layers: the choice made in this
 * run, held by ScenarioTargets, and a map stored under one UserDefaults key. The flag passed to
 * select() decides whether the choice is also written to the map, and the flag passed to
 * selection() whether the map is consulted. To see what really reached the file, the tests sync
 * and open a second UserDefaults on it, and the last test uses a second process.
 */
#include "compat/engine/ScenarioTargets.h"

#include "CaseName.h"
#include "foundation/AtomicFile.h"
#include "foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace corbelan;

namespace {

// Tests seed and inspect the map under this name, so it must equal the one ScenarioTargets uses
// and the literal in the JSON text further down.
const QString kStorageKey = QStringLiteral("scenarioTargets.v1");
const QString kKey = QStringLiteral("target_v1_detected_MacBookPro11_4");

class ScenarioTargetsTest : public ::testing::Test
{
protected:
    QString file() const { return m_folder.filePath(QStringLiteral("defaults.json")); }

    // The map as another reader of the same store sees it after the writes so far.
    QVariantMap persisted()
    {
        // Without the sync the second reader could open the file before pending writes are in it.
        EXPECT_EQ(m_defaults.sync(), std::nullopt);
        return UserDefaults(file()).value(kStorageKey).toMap();
    }

    // The order of these members matters: file() needs the folder, and the targets need the
    // defaults. Destruction runs in reverse, so the folder goes last.
    QTemporaryDir m_folder;
    UserDefaults m_defaults{file()};
    ScenarioTargets m_targets{m_defaults};
};

struct KeyCase
{
    const char *name;
    QString key;
    bool valid;
};

class ScenarioKeyTest : public ScenarioTargetsTest, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(ScenarioKeyTest, OnlyKeysOfTheFixedFormAreRemembered)
{
    const KeyCase &key = GetParam();
    m_targets.select(14, key.key, true);
    const std::optional<double> expected = key.valid ? std::optional(14.0) : std::nullopt;
    // Asking without the persisted map shows that a rejected key is not even held for this run.
    EXPECT_EQ(m_targets.selection(key.key, false), expected);

    ASSERT_EQ(m_defaults.sync(), std::nullopt);
    UserDefaults reopened(file());
    EXPECT_EQ(ScenarioTargets(reopened).selection(key.key, true), expected);
    // A rejected key must leave no entry at all, not an empty map.
    EXPECT_EQ(reopened.contains(kStorageKey), key.valid);
}

// The part after the mode takes 1 to 100 ASCII letters, digits or underscores, so 100 passes while
// 0 and 101 fail. The line break case matters because a pattern ending in "$" also matches before
// a final line feed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScenarioKeyTest,
    ::testing::Values(
        KeyCase{"detected", kKey, true}, KeyCase{"manual", QStringLiteral("target_v1_manual_iMac19_1"), true},
        KeyCase{"empty_suffix", QStringLiteral("target_v1_detected_"), false},
        KeyCase{"suffix_of_100", QStringLiteral("target_v1_manual_") + QString(100, QLatin1Char('a')), true},
        KeyCase{"suffix_of_101", QStringLiteral("target_v1_manual_") + QString(101, QLatin1Char('a')), false},
        KeyCase{"hyphen", QStringLiteral("target_v1_detected_Mac-Pro"), false},
        KeyCase{"non_ascii_letter", QStringLiteral("target_v1_detected_Mac\u00e9"), false},
        KeyCase{"other_mode", QStringLiteral("target_v1_guessed_MacPro7_1"), false},
        KeyCase{"other_case", QStringLiteral("Target_v1_detected_MacPro7_1"), false},
        KeyCase{"final_line_break", QStringLiteral("target_v1_detected_MacPro7_1\n"), false},
        KeyCase{"undefined", QStringLiteral("undefined"), false}),
    CaseName());

TEST_F(ScenarioTargetsTest, NoKeyIsNeverRemembered)
{
    m_targets.select(14, std::nullopt, true);
    EXPECT_EQ(m_targets.selection(std::nullopt, true), std::nullopt);
    EXPECT_FALSE(m_defaults.contains(kStorageKey));
}

TEST_F(ScenarioTargetsTest, ThisRunsChoiceWinsOverThePersistedOne)
{
    // The map is seeded after m_targets was built, so the lookup has to read the store when asked
    // and not only at construction.
    m_defaults.setValue(kStorageKey, QVariantMap{{kKey, 12.0}});
    EXPECT_EQ(m_targets.selection(kKey, true), 12.0);
    m_targets.select(14, kKey, false);
    EXPECT_EQ(m_targets.selection(kKey, true), 14.0);
    EXPECT_EQ(m_targets.selection(kKey, false), 14.0);
    EXPECT_EQ(persisted().value(kKey), QVariant(12.0));
}

TEST_F(ScenarioTargetsTest, WithoutRememberPersistedValuesAreIgnoredAndNothingIsWritten)
{
    m_defaults.setValue(kStorageKey, QVariantMap{{kKey, 12.0}});
    EXPECT_EQ(m_targets.selection(kKey, false), std::nullopt);

    const QString otherKey = QStringLiteral("target_v1_manual_Macmini9_1");
    m_targets.select(13, otherKey, false);
    EXPECT_EQ(m_targets.selection(otherKey, false), 13.0);
    EXPECT_FALSE(persisted().contains(otherKey));

    // A fresh pair of objects on the same file has no choices of its own, so only a written value
    // could show up here.
    UserDefaults restarted(file());
    EXPECT_EQ(ScenarioTargets(restarted).selection(otherKey, true), std::nullopt);
}

TEST_F(ScenarioTargetsTest, RememberedValuesAreWrittenBesideOtherEntries)
{
    // Neither this key nor its text value is one that ScenarioTargets would write, yet adding an
    // entry must keep it.
    m_defaults.setValue(kStorageKey, QVariantMap{{QStringLiteral("written by someone else"), QStringLiteral("x")}});
    m_targets.select(10.15, kKey, true);
    const QVariantMap stored = persisted();
    EXPECT_EQ(stored.value(kKey).toDouble(), 10.15);
    EXPECT_EQ(stored.value(QStringLiteral("written by someone else")), QVariant(QStringLiteral("x")));
}

TEST_F(ScenarioTargetsTest, AStoredValueThatIsNotAMapIsReplaced)
{
    m_defaults.setValue(kStorageKey, QStringLiteral("not a map"));
    EXPECT_EQ(m_targets.selection(kKey, true), std::nullopt);
    m_targets.select(14, kKey, true);
    EXPECT_EQ(persisted(), (QVariantMap{{kKey, 14.0}}));
}

// Yields the keys Model0 to Model(count - 1). None of them equals kKey, so selecting kKey always
// asks for one more entry.
QVariantMap persistedTargets(int count)
{
    QVariantMap targets;
    for (int index = 0; index < count; ++index)
        targets.insert(QStringLiteral("target_v1_detected_Model%1").arg(index), 12.0);
    return targets;
}

// With the map full at 256, a new key is kept for this run only, while Model7, already in it, is
// still updated from 12 to 11 and the size stays the same.
TEST_F(ScenarioTargetsTest, PersistsAt256KeysOnlyForKeysAlreadyThere)
{
    m_defaults.setValue(kStorageKey, persistedTargets(256));
    m_targets.select(14, kKey, true);
    EXPECT_EQ(m_targets.selection(kKey, true), 14.0);
    EXPECT_FALSE(persisted().contains(kKey));
    EXPECT_EQ(persisted().size(), 256);

    const QString existing = QStringLiteral("target_v1_detected_Model7");
    m_targets.select(11, existing, true);
    EXPECT_EQ(persisted().value(existing).toDouble(), 11.0);
    EXPECT_EQ(persisted().size(), 256);
}

TEST_F(ScenarioTargetsTest, The256thKeyIsStillPersisted)
{
    m_defaults.setValue(kStorageKey, persistedTargets(255));
    m_targets.select(14, kKey, true);
    EXPECT_EQ(persisted().value(kKey).toDouble(), 14.0);
    EXPECT_EQ(persisted().size(), 256);
}

// Both flags are tried, so neither layer may take NaN or an infinity, and the stored 12 must
// survive.
TEST_F(ScenarioTargetsTest, NonFiniteMajorsChangeNothing)
{
    m_defaults.setValue(kStorageKey, QVariantMap{{kKey, 12.0}});
    for (const double major : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()}) {
        m_targets.select(major, kKey, true);
        m_targets.select(major, QStringLiteral("target_v1_manual_Other"), false);
    }
    EXPECT_EQ(m_targets.selection(kKey, false), std::nullopt);
    EXPECT_EQ(m_targets.selection(QStringLiteral("target_v1_manual_Other"), false), std::nullopt);
    EXPECT_EQ(persisted(), (QVariantMap{{kKey, 12.0}}));
}

// The file is written before UserDefaults opens it. QVariant would convert the text "14" to 14 and
// true to 1, so the lookup has to check the stored type and not merely convert.
TEST(ScenarioTargetsFileTest, OnlyNumbersInTheStoreCount)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("defaults.json"));
    writeFileAtomically(file, R"({"scenarioTargets.v1": {
        "target_v1_detected_Whole": 14,
        "target_v1_detected_Fraction": 10.15,
        "target_v1_detected_Text": "14",
        "target_v1_detected_Flag": true,
        "target_v1_detected_List": [14]}})");
    UserDefaults defaults(file);
    const ScenarioTargets targets(defaults);
    EXPECT_EQ(targets.selection(QStringLiteral("target_v1_detected_Whole"), true), 14.0);
    EXPECT_EQ(targets.selection(QStringLiteral("target_v1_detected_Fraction"), true), 10.15);
    EXPECT_EQ(targets.selection(QStringLiteral("target_v1_detected_Text"), true), std::nullopt);
    EXPECT_EQ(targets.selection(QStringLiteral("target_v1_detected_Flag"), true), std::nullopt);
    EXPECT_EQ(targets.selection(QStringLiteral("target_v1_detected_List"), true), std::nullopt);
    EXPECT_EQ(targets.selection(QStringLiteral("target_v1_detected_Missing"), true), std::nullopt);
}

// Run once by CTest; it starts this same test in a second process, which remembers a target and
// quits as the app does, and then reads the target back as the next launch would.
TEST(ScenarioTargetsProcessTest, ATargetRememberedInOneProcessIsReadInTheNext)
{
    // The variable is set only for the child, which returns from this branch and so never starts a
    // further process. It calls no sync(), so the value must reach the file by the time the
    // process ends.
    const QByteArray childStore = qgetenv("TESSARY_SCENARIO_TARGETS_STORE");
    if (!childStore.isEmpty()) {
        UserDefaults defaults(QString::fromLocal8Bit(childStore));
        ScenarioTargets(defaults).select(13, kKey, true);
        return;
    }

    QTemporaryDir folder;
    const QString store = folder.filePath(QStringLiteral("defaults.json"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TESSARY_SCENARIO_TARGETS_STORE"), store);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ScenarioTargetsProcessTest."
                                "ATargetRememberedInOneProcessIsReadInTheNext")});
    // Waits without a time limit; false here also covers a child that never started. The exit
    // status is checked before the code, because the code means nothing after a crash.
    ASSERT_TRUE(child.waitForFinished(-1));
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();

    UserDefaults defaults(store);
    const ScenarioTargets nextLaunch(defaults);
    EXPECT_EQ(nextLaunch.selection(kKey, true), 13.0);
    EXPECT_EQ(nextLaunch.selection(kKey, false), std::nullopt);
}

} // namespace
