/*
 * Exercises the saved-Mac library from the rules for one record up to the file on disk. Validation
 * and label fitting are checked on values alone; the store tests then load, save, replace and
 * remove through a JSON file in a temporary folder. Some tests write that file themselves, which
 * lets them start from a full, unsorted or damaged library. Failures are told apart by the kind of
 * MacLibraryError, and where a save is refused the tests also check that the file stayed as it
 * was.
 */
#include "library/MacLibraryStore.h"

#include "CaseName.h"
#include "LibraryTesting.h"
#include "foundation/JsonCoding.h"
#include "library/LibraryJson.h"
#include "library/MacLibraryError.h"
#include "library/SavedMacRules.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace corbelan {
namespace {

using librarytest::at;
using librarytest::modeOf;
using librarytest::readBytes;
using librarytest::savedMac;
using librarytest::writeBytes;
using Kind = MacLibraryError::Kind;

struct ValidationCase
{
    const char *name;
    // Applied to a record that is valid as built, so a refusal comes from this one change.
    std::function<void(SavedMac &)> change;
    bool valid;
};

class SavedMacValidation : public testing::TestWithParam<ValidationCase>
{
};

TEST_P(SavedMacValidation, AcceptsOnlyWellFormedRecords)
{
    SavedMac mac = savedMac(QStringLiteral("MacBookPro11,1"), QStringLiteral("10.15.7"), 12);
    GetParam().change(mac);
    EXPECT_EQ(SavedMacRules::validate(mac), GetParam().valid);
}

// é takes two bytes in UTF-8, so 40 of them fill the label limit of 80 bytes. Adding x gives only
// 41 characters but 81 bytes, which is refused: the limit counts bytes, not characters.
const QString kEightyBytes = QString(40, u'é');

// Targets run from 10 to 99 inclusive, so 9.99 and 99.5 both fail, and so does NaN. An installed
// version may have one, two or three numeric parts, but not a fourth, a letter or a three-digit
// first part. The save time must be later than the start of 1970, which makes second 0 invalid and
// second 1 valid.
INSTANTIATE_TEST_SUITE_P(
    Rules, SavedMacValidation,
    testing::Values(
        ValidationCase{"label_80_bytes", [](SavedMac &m) { m.label = kEightyBytes; }, true},
        ValidationCase{"label_81_bytes", [](SavedMac &m) { m.label = kEightyBytes + u'x'; }, false},
        ValidationCase{"label_empty", [](SavedMac &m) { m.label.clear(); }, false},
        ValidationCase{"label_leading_space", [](SavedMac &m) { m.label = QStringLiteral(" Mac"); }, false},
        ValidationCase{"label_trailing_newline", [](SavedMac &m) { m.label = QStringLiteral("Mac\n"); }, false},
        ValidationCase{"label_tab_inside", [](SavedMac &m) { m.label = QStringLiteral("Old\tMac"); }, false},
        ValidationCase{"label_zero_width_joiner", [](SavedMac &m) { m.label = QStringLiteral("Old\u200DMac"); }, false},
        ValidationCase{"model_Mac", [](SavedMac &m) { m.modelIdentifier = QStringLiteral("Mac"); }, true},
        ValidationCase{"model_hyphen", [](SavedMac &m) { m.modelIdentifier = QStringLiteral("Mac-Pro"); }, false},
        ValidationCase{"model_two_characters", [](SavedMac &m) { m.modelIdentifier = QStringLiteral("iM"); }, false},
        ValidationCase{"model_51_characters", [](SavedMac &m) { m.modelIdentifier = QString(51, u'M'); }, false},
        ValidationCase{"os_13", [](SavedMac &m) { m.installedOS = QStringLiteral("13"); }, true},
        ValidationCase{"os_10_15", [](SavedMac &m) { m.installedOS = QStringLiteral("10.15"); }, true},
        ValidationCase{"os_100_1", [](SavedMac &m) { m.installedOS = QStringLiteral("100.1"); }, false},
        ValidationCase{"os_four_parts", [](SavedMac &m) { m.installedOS = QStringLiteral("10.15.7.1"); }, false},
        ValidationCase{"os_beta", [](SavedMac &m) { m.installedOS = QStringLiteral("13.6b"); }, false},
        ValidationCase{"os_final_newline", [](SavedMac &m) { m.installedOS = QStringLiteral("13\n"); }, false},
        ValidationCase{"target_10", [](SavedMac &m) { m.targetMajor = 10; }, true},
        ValidationCase{"target_99", [](SavedMac &m) { m.targetMajor = 99; }, true},
        ValidationCase{"target_9_99", [](SavedMac &m) { m.targetMajor = 9.99; }, false},
        ValidationCase{"target_99_5", [](SavedMac &m) { m.targetMajor = 99.5; }, false},
        ValidationCase{"target_100", [](SavedMac &m) { m.targetMajor = 100; }, false},
        ValidationCase{"target_nan", [](SavedMac &m) { m.targetMajor = std::nan(""); }, false},
        ValidationCase{"saved_at_1970",
                       [](SavedMac &m) { m.savedAt = QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc()); }, false},
        ValidationCase{"saved_a_second_after_1970",
                       [](SavedMac &m) { m.savedAt = QDateTime::fromSecsSinceEpoch(1, QTimeZone::utc()); }, true}),
    CaseName());

TEST(SavedMacLabel, ANameIsFittedToAValidLabel)
{
    const QString longName =
        QStringLiteral("MacBook Pro (Retina, 15-inch, Mid 2015) · the one in the big studio upstairs · é");
    // Guards the sample itself: a valid name of 80 bytes or fewer would come back whole, without
    // the ellipsis expected below.
    ASSERT_GT(longName.toUtf8().size(), 80);
    const QString fitted = SavedMacRules::fittedLabel(longName);
    EXPECT_TRUE(SavedMacRules::isLabel(fitted)) << fitted.toStdString();
    EXPECT_TRUE(fitted.endsWith(QStringLiteral("…")));
    // chopped(1) takes off the ellipsis, which is one UTF-16 unit. What remains must be an
    // unchanged start of the name.
    EXPECT_TRUE(longName.startsWith(fitted.chopped(1)));

    // Characters that a label may not hold are removed and the outer space is trimmed. If nothing
    // is left, as with a lone tab, the label becomes "Mac".
    EXPECT_EQ(SavedMacRules::fittedLabel(QStringLiteral(" Old\u200DMac\n")), "OldMac");
    EXPECT_EQ(SavedMacRules::fittedLabel(QStringLiteral("\t")), "Mac");
    EXPECT_EQ(SavedMacRules::fittedLabel(kEightyBytes), kEightyBytes);
    // A character is never split: 39 two-byte letters and a four-byte emoji.
    const QString emoji = QString(39, u'é') + QStringLiteral("\U0001F600");
    // The input takes 39 × 2 + 4 = 82 bytes, so it must be cut. The ellipsis needs three bytes,
    // and with all 39 letters that makes 81, so one letter goes as well: 38 × 2 + 3 = 79.
    EXPECT_EQ(SavedMacRules::fittedLabel(emoji), QString(38, u'é') + QStringLiteral("…"));
}

// Gives each test its own temporary folder and a library path inside it whose parent folders don't
// exist yet. The helpers are public because the corrupt-file cases call distinct() from outside
// the class.
class MacLibraryStoreTest : public testing::Test
{
public:
    QString file() const { return folder.filePath(QStringLiteral("Corbelan/Library/TessarySavedMacs.json")); }
    // Makes a new store for each call, so a later call has to find earlier changes through the
    // file and not in a member of the same object.
    MacLibraryStore store() const { return MacLibraryStore(file()); }

    // A library document of `records`, written as is.
    void plant(const QList<SavedMac> &records) const
    {
        QDir().mkpath(QFileInfo(file()).absolutePath());
        QJsonArray array;
        for (const SavedMac &mac : records)
            array.append(toJson(mac));
        // Bypasses save(), so order, ids and times reach the file exactly as given. The tests of
        // sorting and replacing depend on that.
        writeBytes(
            file(),
            toCompactJson(
                JsonWriter().set(QStringLiteral("schemaVersion"), 1).set(QStringLiteral("records"), array).object()));
    }

    // `count` records of distinct models.
    static QList<SavedMac> distinct(int count)
    {
        QList<SavedMac> records;
        // index + 10 gives each record its own model, from iMac10,1 upwards, so no two share an
        // identity. The day runs from 1 to 28 and starts again (index 27 gives 28, index 28 gives
        // 1), which keeps it within the month in longer lists.
        for (int index = 0; index < count; ++index)
            records.append(
                savedMac(QStringLiteral("iMac%1,1").arg(index + 10), QStringLiteral("10.15.7"), 12, index % 28 + 1));
        return records;
    }

protected:
    QTemporaryDir folder;
};

TEST_F(MacLibraryStoreTest, TheFirstSaveMakesAnOwnerOnlyFolderAndFile)
{
    // A missing file counts as an empty library, not as an error.
    EXPECT_TRUE(store().load().isEmpty());

    const SavedMac mac = savedMac(QStringLiteral("MacBookPro11,1"), QStringLiteral("10.15.7"), 12);
    EXPECT_EQ(store().save(mac), mac);

    EXPECT_EQ(store().load(), QList<SavedMac>{mac});
    EXPECT_EQ(modeOf(QFileInfo(file()).absolutePath()), 0700u);
    EXPECT_EQ(modeOf(file()), 0600u);
    const QJsonObject document = parseJsonObject(readBytes(file()), QStringLiteral("library"));
    const QJsonObject record = document.value(QStringLiteral("records")).toArray().first().toObject();
    // The id is stored in upper case and without the braces that QUuid adds by default.
    EXPECT_EQ(record.value(QStringLiteral("id")).toString(), mac.id.toString(QUuid::WithoutBraces).toUpper());
    // 2025-01-01T09:15:00Z counted from 2001-01-01T00:00:00Z.
    EXPECT_EQ(record.value(QStringLiteral("savedAt")).toDouble(), 757415700.0);
}

TEST_F(MacLibraryStoreTest, SavingTheSameIdentityAgainReplacesInPlaceEvenWhenFull)
{
    // These 49 and the one appended below make the full 50, so the next save can succeed only by
    // replacing a record.
    QList<SavedMac> records = distinct(49);
    const SavedMac first = savedMac(QStringLiteral("MacBookPro11,1"), QStringLiteral("10.15.7"), 12, 2);
    records.append(first);
    plant(records);

    SavedMac again = first;
    // Id, label and save time don't count towards identity: with model, installed version and
    // target unchanged, this is still the same Mac.
    again.id = QUuid::createUuid();
    again.label = QStringLiteral("Renamed");
    // The latest day distinct() gives is the 28th, at index 27. This time has to be later than
    // that record's, because on a tie the record standing earlier in the file would load first.
    again.savedAt = at(28, 23);
    const SavedMac stored = store().save(again);

    // The old id survives the replacement, so a caller must go on with the returned record and not
    // with the id it passed in.
    EXPECT_EQ(stored.id, first.id);
    EXPECT_EQ(stored.label, "Renamed");
    const QList<SavedMac> loaded = store().load();
    EXPECT_EQ(loaded.size(), 50);
    EXPECT_EQ(loaded.first(), stored);

    const QByteArray before = readBytes(file());
    try {
        (void)store().save(savedMac(QStringLiteral("Macmini7,1"), QStringLiteral("12.7"), 14));
        FAIL() << "a 51st Mac was saved";
    } catch (const MacLibraryError &error) {
        EXPECT_EQ(error.kind(), Kind::Full);
    }
    // The refused save must leave the full library byte for byte as it was.
    EXPECT_EQ(readBytes(file()), before);
}

TEST_F(MacLibraryStoreTest, LoadsNewestFirstKeepingFileOrderForEqualTimes)
{
    SavedMac older = savedMac(QStringLiteral("iMac14,2"), QStringLiteral("10.15.7"), 12, 1);
    SavedMac tieA = savedMac(QStringLiteral("iMac15,1"), QStringLiteral("10.15.7"), 12, 5);
    SavedMac tieB = savedMac(QStringLiteral("iMac16,1"), QStringLiteral("10.15.7"), 12, 5);
    // The oldest record stands first in the file, so load() has to sort. The two equal times must
    // come out as tieA, tieB, which needs a stable order.
    plant({older, tieA, tieB});
    EXPECT_EQ(store().load(), (QList<SavedMac>{tieA, tieB, older}));
}

TEST_F(MacLibraryStoreTest, ReplaceAndRemoveWorkByIdentity)
{
    const SavedMac a = savedMac(QStringLiteral("iMac14,2"), QStringLiteral("10.15.7"), 12, 1);
    const SavedMac b = savedMac(QStringLiteral("iMac15,1"), QStringLiteral("10.15.7"), 12, 2);
    plant({a, b});

    SavedMac moved = a;
    moved.targetMajor = 13;
    // The record is found by id and keeps it although the edit changes its target version. An
    // unknown id throws instead of adding a record.
    EXPECT_EQ(store().replace(a.id, moved).id, a.id);
    EXPECT_THROW((void)store().replace(QUuid::createUuid(), moved), MacLibraryError);

    store().remove(b.id);
    // Removing an unknown id changes nothing and doesn't throw, unlike replace().
    store().remove(QUuid::createUuid());
    EXPECT_EQ(store().load(), QList<SavedMac>{moved});
}

struct CorruptCase
{
    const char *name;
    std::function<QByteArray()> bytes;
};

// The fixture already derives from testing::Test, so parameters are added through
// WithParamInterface; TestWithParam would bring in a second Test base.
class CorruptLibrary : public MacLibraryStoreTest, public testing::WithParamInterface<CorruptCase>
{
};

// The library of `count` records padded with spaces to exactly `size` bytes.
QByteArray paddedLibrary(qsizetype size)
{
    const SavedMac mac = savedMac(QStringLiteral("iMac14,2"), QStringLiteral("10.15.7"), 12);
    QByteArray bytes = toCompactJson(JsonWriter()
                                         .set(QStringLiteral("schemaVersion"), 1)
                                         .set(QStringLiteral("records"), QJsonArray{toJson(mac)})
                                         .object());
    // Whitespace after a JSON document is allowed, so the padding changes the size and not the
    // content. The size must be at least that of the one-record document: a negative count pads
    // nothing, and the result would be longer than asked.
    bytes.append(QByteArray(size - bytes.size(), ' '));
    return bytes;
}

// Returns the document without writing it, and lets a case choose another schema number. The
// records aren't validated here, so invalid or repeated ones get through.
QByteArray libraryOf(const QList<SavedMac> &records, int schema = 1)
{
    QJsonArray array;
    for (const SavedMac &mac : records)
        array.append(toJson(mac));
    return toCompactJson(
        JsonWriter().set(QStringLiteral("schemaVersion"), schema).set(QStringLiteral("records"), array).object());
}

TEST_P(CorruptLibrary, FailsEveryOperationAndKeepsTheBytes)
{
    QDir().mkpath(QFileInfo(file()).absolutePath());
    const QByteArray bytes = GetParam().bytes();
    writeBytes(file(), bytes);
    // Valid by itself, because save() answers a bad entry with InvalidEntry, which would hide the
    // state of the file.
    const SavedMac entry = savedMac(QStringLiteral("Macmini7,1"), QStringLiteral("12.7"), 14);

    // Catches MacLibraryError only; any other exception leaves the test body and is reported by
    // GoogleTest. ADD_FAILURE() doesn't return, so the remaining operations still run.
    const auto expectCorrupt = [](const std::function<void()> &operation) {
        try {
            operation();
            ADD_FAILURE() << "no error";
        } catch (const MacLibraryError &error) {
            EXPECT_EQ(error.kind(), Kind::Corrupt);
        }
    };
    expectCorrupt([&] { (void)store().load(); });
    expectCorrupt([&] { (void)store().save(entry); });
    expectCorrupt([&] { (void)store().replace(entry.id, entry); });
    // With a readable library, removing an absent id is silent. Here it must still throw, since
    // the file can't be trusted to lack it.
    expectCorrupt([&] { store().remove(entry.id); });
    EXPECT_EQ(readBytes(file()), bytes);
}

// Two cases stand one past a limit, 256000 bytes and 50 records, and are otherwise well formed.
// The others break one rule each: uniqueness, record validity, schema number or JSON syntax.
INSTANTIATE_TEST_SUITE_P(
    Files, CorruptLibrary,
    testing::Values(
        CorruptCase{"bytes_256001", [] { return paddedLibrary(256001); }},
        CorruptCase{"records_51", [] { return libraryOf(MacLibraryStoreTest::distinct(51)); }},
        CorruptCase{"duplicate_identity",
                    [] {
                        const SavedMac mac = savedMac(QStringLiteral("iMac14,2"), QStringLiteral("10.15.7"), 12);
                        SavedMac twin = mac;
                        // Only the id is new, so the file holds two records for one Mac.
                        twin.id = QUuid::createUuid();
                        return libraryOf({mac, twin});
                    }},
        CorruptCase{"duplicate_id",
                    [] {
                        const SavedMac mac = savedMac(QStringLiteral("iMac14,2"), QStringLiteral("10.15.7"), 12);
                        SavedMac twin = mac;
                        // The reverse of the case above: the installed versions differ, but both
                        // records carry the same id.
                        twin.installedOS = QStringLiteral("11.7");
                        return libraryOf({mac, twin});
                    }},
        CorruptCase{"invalid_record",
                    [] { return libraryOf({savedMac(QStringLiteral("Mac-Pro"), QStringLiteral("10.15.7"), 12)}); }},
        CorruptCase{"schema_2",
                    [] { return libraryOf({savedMac(QStringLiteral("iMac14,2"), QStringLiteral("11"), 12)}, 2); }},
        CorruptCase{"not_json", [] { return QByteArray("{\"schemaVersion\":1,"); }}),
    CaseName());

TEST_F(MacLibraryStoreTest, AFileOfExactly256000BytesIsRead)
{
    QDir().mkpath(QFileInfo(file()).absolutePath());
    writeBytes(file(), paddedLibrary(256000));
    // The size limit is inclusive: 256000 bytes load, while one byte more is corrupt.
    EXPECT_EQ(store().load().size(), 1);
}

TEST_F(MacLibraryStoreTest, AnInvalidEntryIsRefusedBeforeTheFileIsRead)
{
    SavedMac entry = savedMac(QStringLiteral("iMac14,2"), QStringLiteral("10.15.7"), 12);
    entry.label = QString(81, u'x');
    try {
        (void)store().save(entry);
        FAIL() << "saved";
    } catch (const MacLibraryError &error) {
        EXPECT_EQ(error.kind(), Kind::InvalidEntry);
        EXPECT_STREQ(error.what(), "This Mac’s model, version or name needs another look before saving.");
    }
    // A refused entry must not leave even an empty library behind.
    EXPECT_FALSE(QFileInfo::exists(file()));
}

TEST_F(MacLibraryStoreTest, AFolderThatCannotBeMadeIsUnavailable)
{
    // A file where the Library folder should be.
    QDir().mkpath(folder.filePath(QStringLiteral("Corbelan")));
    writeBytes(folder.filePath(QStringLiteral("Corbelan/Library")), "x");
    try {
        (void)store().save(savedMac(QStringLiteral("iMac14,2"), QStringLiteral("10.15.7"), 12));
        FAIL() << "saved";
    } catch (const MacLibraryError &error) {
        // mkpath can't turn a plain file into a folder. The separate kind tells a storage problem
        // apart from a damaged library.
        EXPECT_EQ(error.kind(), Kind::Unavailable);
    }
}

// Only paths are compared, so nothing needs to exist in the user's data folder. Passing true
// selects the separate development folder; a store made without a path uses the other one.
TEST(MacLibraryStoreDefaults, TheFileLivesInTheDataFolder)
{
    EXPECT_TRUE(MacLibraryStore::defaultFile(false).endsWith("/Corbelan/Library/TessarySavedMacs.json"));
    EXPECT_TRUE(MacLibraryStore::defaultFile(true).endsWith("/Corbelan-Development/Library/TessarySavedMacs.json"));
    EXPECT_EQ(MacLibraryStore().file(), MacLibraryStore::defaultFile(false));
}

} // namespace
} // namespace corbelan
