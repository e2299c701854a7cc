// Flat property lists of ten thousand to a million elements, and XML lists with one very long
// comment, instruction or text section, through the program's own readers: the installer scan,
// the startup items, a USB's OpenCore configuration, a USB scan's answer from diskutil, and the
// reader of any list. Each is read or refused within a generous bound on the processor time it
// costs and within the memory a list may cost; the processor time each reading took is printed
// (property_list_bench prints the time per element).

#include "foundation/PropertyList.h"
#include "health/StartupItemsInventory.h"
#include "kit/OpenCoreBuildInfo.h"
#include "kit/RecoveryUSBVerifier.h"
#include "media/InstallerAndPatcherScanner.h"
#include "media/PatcherDownloadOffer.h"
#include "platform/UnsignedCodeSignatureChecking.h"
#include "process/CommandCapture.h"
#include "system/TimeMachineStatus.h"
#include "testing/FixtureToolRunner.h"
#include "testing/HostilePropertyLists.h"

#include "TestPaths.h"
#include "core/CpuTime.h"
#include "core/foundation/PeakMemory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace corbelan {
namespace {

using hostile::Construct;
using hostile::Elements;

// A generous bound on the processor time of each reading (the process's: a reader may hand work
// to threads of its own), far above what they cost (printed), that a walk quadratic in the
// elements passes by orders of magnitude: 100,000 elements once took 11 s, a million hours.
// Processor time, unlike wall-clock time, barely grows on a machine busy with other work.
const std::chrono::milliseconds kBound = std::chrono::milliseconds(8000) * sanitizerCostFactor();
// What reading a list may cost in memory: a million nodes, the most any list may build, at about
// 128 bytes each as libplist and Qt hold them, and the 64 MiB characters of text any list may
// hold, in UTF-16, once for the parser and once for the value built.
constexpr qint64 kMemoryBudgetBytes = (qint64{1} << 20) * 128 + (qint64{64} << 20) * 2 * 2;

// Which readers take a list of this size at all: the startup items stop below 256 KiB, the
// installer scan and the OpenCore configuration at 4 MB, a tool's answer is kept up to 8 MiB; the
// reader itself has no cap, and only it is given the larger lists.
enum class Reach { EveryReader, FileCaps, ToolAnswers, AnyList };

struct HostileList
{
    const char *name;
    std::function<QByteArray()> build;
    Reach reach;
    bool read; // whether the reader of any list reads it (else it refuses it)
};

const std::vector<HostileList> &hostileLists()
{
    static const std::vector<HostileList> lists{
        {"binary_array_shared_10000", [] { return hostile::binaryArray(10'000, Elements::Shared); }, Reach::EveryReader,
         true},
        {"binary_array_shared_100000", [] { return hostile::binaryArray(100'000, Elements::Shared); },
         Reach::EveryReader, true},
        {"binary_array_shared_1000000", [] { return hostile::binaryArray(1'000'000, Elements::Shared); },
         Reach::FileCaps, true},
        {"binary_array_distinct_10000", [] { return hostile::binaryArray(10'000, Elements::Distinct); },
         Reach::EveryReader, true},
        {"binary_array_distinct_100000", [] { return hostile::binaryArray(100'000, Elements::Distinct); },
         Reach::FileCaps, true},
        {"binary_array_distinct_600000", [] { return hostile::binaryArray(600'000, Elements::Distinct); },
         Reach::ToolAnswers, true},
        {"binary_array_distinct_1000000", [] { return hostile::binaryArray(1'000'000, Elements::Distinct); },
         Reach::AnyList, true},
        {"binary_dictionary_distinct_10000", [] { return hostile::binaryDictionary(10'000, Elements::Distinct); },
         Reach::EveryReader, true},
        {"binary_dictionary_distinct_200000", [] { return hostile::binaryDictionary(200'000, Elements::Distinct); },
         Reach::FileCaps, true},
        {"binary_dictionary_distinct_400000", [] { return hostile::binaryDictionary(400'000, Elements::Distinct); },
         Reach::ToolAnswers, true},
        // Two million nodes with the keys: past what any list may build.
        {"binary_dictionary_shared_1000000", [] { return hostile::binaryDictionary(1'000'000, Elements::Shared); },
         Reach::FileCaps, false},
        {"xml_array_10000", [] { return hostile::xmlArray(10'000); }, Reach::EveryReader, true},
        {"xml_array_100000", [] { return hostile::xmlArray(100'000); }, Reach::FileCaps, true},
        {"xml_array_300000", [] { return hostile::xmlArray(300'000); }, Reach::ToolAnswers, true},
        {"xml_array_1000000", [] { return hostile::xmlArray(1'000'000); }, Reach::AnyList, true},
        {"xml_dictionary_5000", [] { return hostile::xmlDictionary(5'000); }, Reach::EveryReader, true},
        {"xml_dictionary_90000", [] { return hostile::xmlDictionary(90'000); }, Reach::FileCaps, true},
        {"xml_dictionary_180000", [] { return hostile::xmlDictionary(180'000); }, Reach::ToolAnswers, true},
        {"xml_comment_250k", [] { return hostile::xmlWithLong(Construct::Comment, 250'000); }, Reach::EveryReader,
         true},
        {"xml_comment_3900k", [] { return hostile::xmlWithLong(Construct::Comment, 3'900'000); }, Reach::FileCaps,
         true},
        {"xml_comment_16m", [] { return hostile::xmlWithLong(Construct::Comment, 16 << 20); }, Reach::AnyList, true},
        {"xml_instruction_250k", [] { return hostile::xmlWithLong(Construct::ProcessingInstruction, 250'000); },
         Reach::EveryReader, true},
        {"xml_instruction_3900k", [] { return hostile::xmlWithLong(Construct::ProcessingInstruction, 3'900'000); },
         Reach::FileCaps, true},
        {"xml_instruction_16m", [] { return hostile::xmlWithLong(Construct::ProcessingInstruction, 16 << 20); },
         Reach::AnyList, true},
        {"xml_text_section_250k", [] { return hostile::xmlWithLong(Construct::CharacterData, 250'000); },
         Reach::EveryReader, true},
        {"xml_text_section_3900k", [] { return hostile::xmlWithLong(Construct::CharacterData, 3'900'000); },
         Reach::FileCaps, true},
        {"xml_text_section_16m", [] { return hostile::xmlWithLong(Construct::CharacterData, 16 << 20); },
         Reach::AnyList, true},
    };
    return lists;
}

QByteArray fixture(const QString &relative)
{
    QFile file(TestPaths::fixturesDir() + QLatin1Char('/') + relative);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// One of the program's readers: puts the list where it reads it, beside an ordinary file of the
// same kind where there is one, and answers the reading, timed, with its checks: an ordinary file
// beside the list is still read, and the reader of any list reads or refuses it as expected.
struct Reader
{
    const char *name;
    Reach reach;
    qint64 capBytes;
    std::function<std::function<void()>(const QString &folder, const HostileList &list, const QByteArray &document)>
        prepare;
};

const std::vector<Reader> &readers()
{
    static const std::vector<Reader> all{
        {"any_list", Reach::AnyList, 0,
         [](const QString &, const HostileList &list, const QByteArray &document) -> std::function<void()> {
             return [&list, &document] { EXPECT_EQ(parsePropertyList(document).has_value(), list.read); };
         }},
        {"installer_scan", Reach::FileCaps, OpenCoreBuildInfo::kMaximumConfigurationBytes,
         [](const QString &folder, const HostileList &, const QByteArray &document) -> std::function<void()> {
             const QString applications = folder + QStringLiteral("/Applications");
             writeFile(applications + QStringLiteral("/Install macOS Hostile.app/Contents/Info.plist"), document);
             writeFile(applications + QStringLiteral("/Install macOS Sonoma.app/Contents/Info.plist"),
                       fixture(QStringLiteral("plist/installer-info.plist")));
             return [applications] {
                 const InstallerAndPatcherScanner scanner(std::make_shared<FixtureToolRunner>(), applications,
                                                          applications + QStringLiteral("/none.plist"),
                                                          applications + QStringLiteral("/none.app"));
                 const QList<LocalInstaller> installers = scanner.localInstallers();
                 ASSERT_EQ(installers.size(), 1);
                 EXPECT_EQ(installers.first().name, QStringLiteral("Install macOS Sonoma"));
             };
         }},
        {"startup_items", Reach::EveryReader, StartupItemsInventory::kMaximumFileBytes - 1,
         [](const QString &folder, const HostileList &, const QByteArray &document) -> std::function<void()> {
             const QString agents = folder + QStringLiteral("/home/Library/LaunchAgents");
             writeFile(agents + QStringLiteral("/com.example.hostile.plist"), document);
             writeFile(
                 agents + QStringLiteral("/com.google.keystone.agent.plist"),
                 fixture(QStringLiteral("startup-items/home/Library/LaunchAgents/com.google.keystone.agent.plist")));
             return [folder] {
                 const UnsignedCodeSignatureChecking signatures;
                 const StartupItemsInventory inventory(folder + QStringLiteral("/home"),
                                                       folder + QStringLiteral("/root"), signatures);
                 const QList<StartupItem> items = inventory.scan({});
                 EXPECT_TRUE(std::any_of(items.cbegin(), items.cend(), [](const StartupItem &item) {
                     return item.label == QStringLiteral("com.google.keystone.agent");
                 }));
             };
         }},
        {"usb_scan", Reach::ToolAnswers, CommandCapture::kCapacity,
         [](const QString &folder, const HostileList &, const QByteArray &document) -> std::function<void()> {
             auto runner = std::make_shared<FixtureToolRunner>();
             runner->responses.insert(
                 FixtureToolRunner::commandKey(QStringLiteral("/usr/sbin/diskutil"),
                                               {QStringLiteral("list"), QStringLiteral("-plist"),
                                                QStringLiteral("external"), QStringLiteral("physical")}),
                 CommandResult{0, document, {}});
             return [runner, folder] {
                 const RecoveryUSBScan scan = RecoveryUSBVerifier(runner, folder).scan(std::nullopt, std::nullopt);
                 EXPECT_TRUE(scan.drives.isEmpty());
                 EXPECT_TRUE(scan.limitation);
             };
         }},
        {"usb_opencore_configuration", Reach::FileCaps, OpenCoreBuildInfo::kMaximumConfigurationBytes,
         [](const QString &folder, const HostileList &, const QByteArray &document) -> std::function<void()> {
             writeFile(folder + QStringLiteral("/EFI/EFI/OC/config.plist"), document);
             return [folder] { EXPECT_EQ(OpenCoreBuildInfo::read(folder + QStringLiteral("/EFI")), std::nullopt); };
         }},
    };
    return all;
}

bool takes(Reach reader, Reach list)
{
    return int(list) <= int(reader);
}

struct ReadingCase
{
    size_t list;
    size_t reader;
};

void PrintTo(const ReadingCase &reading, std::ostream *out)
{
    *out << readers().at(reading.reader).name << "/" << hostileLists().at(reading.list).name;
}

std::vector<ReadingCase> readingCases()
{
    std::vector<ReadingCase> cases;
    for (size_t reader = 0; reader < readers().size(); ++reader) {
        for (size_t list = 0; list < hostileLists().size(); ++list) {
            if (takes(readers().at(reader).reach, hostileLists().at(list).reach))
                cases.push_back({list, reader});
        }
    }
    return cases;
}

class HostileListReaders : public testing::TestWithParam<ReadingCase>
{
};

TEST_P(HostileListReaders, AreReadOrRefusedWithinTheTimeAndMemoryBudgets)
{
    const HostileList &list = hostileLists().at(GetParam().list);
    const Reader &reader = readers().at(GetParam().reader);
    const QByteArray document = list.build();
    if (reader.capBytes > 0) {
        ASSERT_LE(document.size(), reader.capBytes) << "a list this reader would not read at all";
    }
    QTemporaryDir folder;
    const std::function<void()> reading = reader.prepare(folder.path(), list, document);

    std::chrono::milliseconds processorTime{};
    const std::optional<qint64> growth =
        peakMemoryGrowth([&] { processorTime = cpuTimeOf(reading, CpuClock::Process); });
    ASSERT_TRUE(growth) << "the peak of resident memory could not be reset";
    std::printf("[ MEASURED ] %s/%s: %lld ms of processor time, %lld MiB at the peak\n", reader.name, list.name,
                static_cast<long long>(processorTime.count()), static_cast<long long>(*growth >> 20));
    EXPECT_LT(processorTime, kBound);
    EXPECT_LT(*growth, kMemoryBudgetBytes + sanitizerQuarantineBytes());
}

INSTANTIATE_TEST_SUITE_P(Lists, HostileListReaders, testing::ValuesIn(readingCases()),
                         [](const testing::TestParamInfo<ReadingCase> &reading) {
                             return std::string(readers().at(reading.param.reader).name) + "_"
                                    + hostileLists().at(reading.param.list).name;
                         });

} // namespace
} // namespace corbelan
