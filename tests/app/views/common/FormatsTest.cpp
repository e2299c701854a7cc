/*
 * Pins down the exact wording the Formats functions give for dates, paths, sizes, ages, backup
 * destinations and disks, and the raw values of the preparation areas. The current time, the
 * locale and the home folder are passed in where a function needs them, so results do not hang on
 * the machine's own. The one piece of shared state touched is the process time zone, which a scope
 * object changes for a single test and then restores.
 */
#include "views/common/Formats.h"

#include "foundation/EnumTable.h"
#include "models/PreparationArea.h"
#include "system/StorageInventory.h"
#include "system/TimeMachineStatus.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <time.h>

namespace corbelan {
namespace {

const QLocale kAmerican(QStringLiteral("en_US"));

// Built in the process's own zone, as are the moments it is compared with, so the expected texts
// hold wherever the test runs.
QDateTime local(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
}

// The calendar day decides, not the hours passed: 9:30 PM on 1 March is only 17.5 hours before
// now, yet reads "Yesterday".
TEST(Formats, DateTimeNamesTodayAndYesterdayAndDatesOtherDays)
{
    const QDateTime now = local(2026, 3, 2, 15, 0);
    EXPECT_EQ(Formats::dateTime(local(2026, 3, 2, 9, 5), now, kAmerican), "Today, 9:05 AM");
    EXPECT_EQ(Formats::dateTime(local(2026, 3, 1, 21, 30), now, kAmerican), "Yesterday, 9:30 PM");
    EXPECT_EQ(Formats::dateTime(local(2026, 2, 27, 9, 5), now, kAmerican), "Feb 27, 2026, 9:05 AM");
}

TEST(Formats, HomeShortenedShowsTheHomeFolderAsATildeOnlyWhereItIsOne)
{
    const QString home = QStringLiteral("/home/ada");
    EXPECT_EQ(Formats::homeShortened(QStringLiteral("/home/ada/.local/share/Corbelan"), home),
              QStringLiteral("~/.local/share/Corbelan"));
    EXPECT_EQ(Formats::homeShortened(home, home), QStringLiteral("~"));
    // A neighbour whose name only begins like the home folder is not inside it.
    EXPECT_EQ(Formats::homeShortened(QStringLiteral("/home/adam/files"), home), QStringLiteral("/home/adam/files"));
    // With no home folder known the path stays whole; an empty prefix would otherwise match every
    // path.
    EXPECT_EQ(Formats::homeShortened(QStringLiteral("/tmp/sessions"), QString()), QStringLiteral("/tmp/sessions"));
}

// Sets the process time zone for one test and puts the previous one back.
class TimeZoneScope final
{
public:
    // Both members are read before the body overwrites TZ. qgetenv gives an empty array for an
    // unset variable as well as an empty one, so the flag keeps the two apart.
    explicit TimeZoneScope(const char *zone)
        : m_previous(qgetenv("TZ"))
        , m_hadZone(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // Makes the C library take up the changed variable; the destructor needs the same call
        // after restoring it.
        tzset();
    }
    ~TimeZoneScope()
    {
        if (m_hadZone)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    // A copy would restore the zone a second time, possibly while another scope is active.
    TimeZoneScope(const TimeZoneScope &) = delete;
    TimeZoneScope &operator=(const TimeZoneScope &) = delete;

private:
    QByteArray m_previous;
    bool m_hadZone;
};

// Units step by 1000, not 1024, and trailing zeros are dropped: 15'000'000'000 bytes is "15 GB",
// while 1'070'000'000 keeps two decimals as "1.07 GB".
TEST(Formats, BytesAsTheFileManagerWritesThem)
{
    EXPECT_EQ(Formats::bytes(912'500'000), "912.5 MB");
    EXPECT_EQ(Formats::bytes(15'000'000'000), "15 GB");
    EXPECT_EQ(Formats::bytes(15'200'000'000), "15.2 GB");
    EXPECT_EQ(Formats::bytes(1'070'000'000), "1.07 GB");
    EXPECT_EQ(Formats::bytes(532'000), "532 KB");
}

// Ages are cut down to whole units, not rounded: 2 h 59 min is "2 hours ago" and 47 h is "1 day
// ago". Anything under two hours reads "about an hour ago", and so does the negative row, a moment
// five hours after now.
TEST(Formats, RelativeAges)
{
    const QDateTime now(QDate(2026, 5, 10), QTime(12, 0), Qt::UTC);
    const struct
    {
        qint64 secondsAgo;
        const char *expected;
    } cases[] = {
        {30 * 60, "about an hour ago"},
        {90 * 60, "about an hour ago"},
        {2 * 3600 + 59 * 60, "2 hours ago"},
        {23 * 3600 + 59 * 60, "23 hours ago"},
        {24 * 3600, "1 day ago"},
        {47 * 3600, "1 day ago"},
        {48 * 3600, "2 days ago"},
        {-5 * 3600, "about an hour ago"},
        {400 * 86400, "400 days ago"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Formats::relative(now.addSecs(-c.secondsAgo), now), c.expected) << c.secondsAgo;
}

// Details appear as they become known. A mount point turns "not connected now" into "connected",
// encryption is mentioned when true but not when false, and a missing name falls back to "a Time
// Machine disk".
TEST(Formats, Destinations)
{
    TimeMachineDestination bare;
    EXPECT_EQ(Formats::destination(bare), "Backs up to a Time Machine disk.");

    TimeMachineDestination local;
    local.name = QStringLiteral("Backups");
    local.kind = TimeMachineDestination::Kind::Local;
    local.encrypted = false;
    EXPECT_EQ(Formats::destination(local), "Backs up to Backups · external disk, not connected now.");
    local.mountPoint = QStringLiteral("/Volumes/Backups");
    local.encrypted = true;
    local.bytesAvailable = 912'500'000;
    EXPECT_EQ(Formats::destination(local),
              "Backs up to Backups · external disk, connected · encrypted · 912.5 MB free when last seen.");

    TimeMachineDestination network;
    network.kind = TimeMachineDestination::Kind::Network;
    EXPECT_EQ(Formats::destination(network), "Backs up to a Time Machine disk · network.");
    network.networkHost = QStringLiteral("nas.local");
    EXPECT_EQ(Formats::destination(network), "Backs up to a Time Machine disk · network (nas.local).");
}

// Without volumes the disk reads as not mounted. Once listed, a volume shows its free space only
// if that is known, so EFI stands without brackets.
TEST(Formats, Disks)
{
    ExternalDisk disk;
    disk.name = QStringLiteral("SanDisk");
    EXPECT_EQ(Formats::disk(disk), "SanDisk — connected, not mounted.");
    disk.sizeBytes = 32'000'000'000;
    disk.connection = QStringLiteral("USB");
    disk.volumes = {ExternalDisk::Volume{.name = QStringLiteral("Install"),
                                         .mountPoint = QStringLiteral("/Volumes/Install"),
                                         .availableBytes = 912'500'000,
                                         .fileSystem = std::nullopt},
                    ExternalDisk::Volume{.name = QStringLiteral("EFI"),
                                         .mountPoint = QStringLiteral("/Volumes/EFI"),
                                         .availableBytes = std::nullopt,
                                         .fileSystem = std::nullopt}};
    disk.isTimeMachineDestination = true;
    EXPECT_EQ(Formats::disk(disk),
              "SanDisk, 32 GB, USB — Install (912.5 MB free), EFI · Time Machine disk; keep it for backups.");
}

TEST(Formats, ReleaseDateKeepsTheUtcDayInEveryTimeZone)
{
    const QDateTime midnight(QDate(2024, 9, 16), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(Formats::releaseDate(midnight, kAmerican), "Sep 16, 2024");
    // Named so that it lives to the end of the test; a temporary would put the old zone back at
    // once.
    const TimeZoneScope auckland("Pacific/Auckland");
    ASSERT_EQ(midnight.toLocalTime().date(), QDate(2024, 9, 16)) << "noon there, still the same day";
    // 23:00 UTC on the 16th is 11:00 on the 17th in Auckland, twelve hours ahead, so a conversion
    // to local time would show Sep 17.
    EXPECT_EQ(Formats::releaseDate(midnight.addSecs(23 * 3600), kAmerican), "Sep 16, 2024")
        << "the next day in Auckland";
}

// A capital letter is enough for no match, so a stored value must be spelled exactly as the table
// has it.
TEST(Formats, PreparationAreaRawValuesCompareExactly)
{
    EXPECT_EQ(preparationAreaTable().fromRaw(QStringLiteral("installation")), PreparationArea::Installation);
    EXPECT_EQ(preparationAreaTable().fromRaw(QStringLiteral("Installation")), std::nullopt);
    EXPECT_EQ(preparationAreaTable().fromRaw(QStringLiteral("Backup")), std::nullopt);
    EXPECT_EQ(preparationAreaTable().fromRaw(QStringLiteral("backup")), PreparationArea::Backup);
}

} // namespace
} // namespace corbelan
