/*
 * Tests how raw answers from macOS command-line tools become a HardwareProfile and its warnings.
 * The scan tests put canned answers behind a LocalCommandRunner and call scan(), so command lines,
 * trimming and parsing are covered together. The field and graphics tests call the static parse()
 * directly and vary one input while the others stay valid. Expected warnings appear in a fixed
 * order: model, version, graphics, memory. The last test runs against the real system and is
 * skipped on a Mac.
 */
#include "system/HardwareScanner.h"

#include "TestPaths.h"
#include "core/TestPrinters.h"
#include "process/LocalCommandRunner.h"
#include "testing/FixtureToolRunner.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

// The four warnings are compared as whole strings, so a change of wording in the scanner has to be
// repeated here.
const QString kModelWarning =
    QStringLiteral("The Mac model identifier could not be read. You can choose a model manually.");
const QString kVersionWarning =
    QStringLiteral("The installed macOS version is unavailable; compatibility advice is limited.");
const QString kGraphicsWarning =
    QStringLiteral("Graphics hardware is unavailable. Do not assume a particular GPU configuration.");
const QString kMemoryWarning = QStringLiteral("Installed memory is unavailable.");

// A missing file is recorded as a failure but does not stop the caller, because ASSERT macros
// cannot be used in a function that returns a value. The caller then gets an empty array.
QByteArray fixture(const char *relative)
{
    QFile file((TestPaths::fixturesDir() + QStringLiteral("/")) + QString::fromUtf8(relative));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << relative;
    return file.readAll();
}

// Builds a successful run: exit status 0, the given standard output and an empty error text.
CommandResult printed(const QByteArray &output)
{
    return {0, output, {}};
}

// What the seven tools print on one Mac. An absent entry is a tool that gives nothing.
struct MacOutputs
{
    std::optional<CommandResult> model;
    std::optional<CommandResult> processor;
    std::optional<CommandResult> arm64;
    std::optional<CommandResult> memory;
    std::optional<CommandResult> osVersion;
    std::optional<CommandResult> osBuild;
    std::optional<CommandResult> displays;
};

// Registers the answers under the full command line, with program path and arguments joined by
// single spaces. The keys must match what the scanner launches, including argument order, or the
// canned answer is not found.
std::shared_ptr<FixtureToolRunner> toolsFor(const MacOutputs &outputs)
{
    auto tools = std::make_shared<FixtureToolRunner>();
    // An absent entry adds no key at all, which differs from a tool that ran and printed nothing.
    const auto add = [&](const std::optional<CommandResult> &result, const QString &key) {
        if (result)
            tools->responses.insert(key, *result);
    };
    add(outputs.model, QStringLiteral("/usr/sbin/sysctl -n hw.model"));
    add(outputs.processor, QStringLiteral("/usr/sbin/sysctl -n machdep.cpu.brand_string"));
    add(outputs.arm64, QStringLiteral("/usr/sbin/sysctl -n hw.optional.arm64"));
    add(outputs.memory, QStringLiteral("/usr/sbin/sysctl -n hw.memsize"));
    add(outputs.osVersion, QStringLiteral("/usr/bin/sw_vers -productVersion"));
    add(outputs.osBuild, QStringLiteral("/usr/bin/sw_vers -buildVersion"));
    // The flags are part of the key too, so changing the detail level or the timeout in the
    // scanner means changing this text.
    add(outputs.displays, QStringLiteral("/usr/sbin/system_profiler SPDisplaysDataType -json "
                                         "-detailLevel mini -timeout 8"));
    return tools;
}

// An answer from a tool that did run but failed with status 1, as opposed to one that is absent.
// The Intel case expects this to leave the architecture to the processor name.
const CommandResult kUnknownOid{1, {}, QStringLiteral("sysctl: unknown oid 'hw.optional.arm64'")};

// The values follow the member order of MacOutputs. The trailing newlines imitate real tool output
// and must be gone from the profile. With no usable arm64 answer, "Intel" in the processor name
// has to give x86_64.
MacOutputs intelIMac()
{
    return {printed("iMac19,1\n"),
            printed("Intel(R) Core(TM) i5-8500 CPU @ 3.00GHz\n"),
            kUnknownOid,
            printed("17179869184\n"),
            printed("13.6.7\n"),
            printed("22G720\n"),
            printed(fixture("system_profiler/displays-intel-imac.json"))};
}

// Here the arm64 answer is 1, which gives the architecture without help from the processor name.
// Several cases below copy this Mac and spoil single answers.
MacOutputs appleSilicon()
{
    return {printed("MacBookPro18,3\n"),
            printed("Apple M1 Pro\n"),
            printed("1\n"),
            printed("34359738368\n"),
            printed("14.5\n"),
            printed("23F79\n"),
            printed(fixture("system_profiler/displays-apple-silicon.json"))};
}

// Fills the aggregate by position, so its order must follow the members of HardwareProfile. The
// second member stays empty and the ninth false, since no case here expects a scan to set them.
HardwareProfile profile(std::optional<QString> model, std::optional<QString> processor,
                        std::optional<QString> architecture, std::optional<quint64> memory,
                        std::optional<QString> version, std::optional<QString> build, QStringList graphics,
                        QStringList warnings)
{
    return {std::move(model),
            std::nullopt,
            std::move(processor),
            std::move(architecture),
            memory,
            std::move(version),
            std::move(build),
            std::move(graphics),
            false,
            std::move(warnings)};
}

// The name becomes the test's parameter name through the lambda at the instantiation, so
// GoogleTest needs it to be unique and made of letters, digits and underscores.
struct ScanCase
{
    const char *name;
    MacOutputs outputs;
    HardwareProfile expected;
};

std::vector<ScanCase> scanCases()
{
    // "Intel " has 6 characters and 194 more make 200, the longest text the cases below accept.
    const QString longProcessor = QStringLiteral("Intel ") + QString(194, QLatin1Char('x'));
    std::vector<ScanCase> cases;

    cases.push_back({"intel_imac", intelIMac(),
                     profile(QStringLiteral("iMac19,1"), QStringLiteral("Intel(R) Core(TM) i5-8500 CPU @ 3.00GHz"),
                             QStringLiteral("x86_64"), 17179869184ULL, QStringLiteral("13.6.7"),
                             QStringLiteral("22G720"), {QStringLiteral("Radeon Pro 570X")}, {})});

    cases.push_back({"apple_silicon", appleSilicon(),
                     profile(QStringLiteral("MacBookPro18,3"), QStringLiteral("Apple M1 Pro"), QStringLiteral("arm64"),
                             34359738368ULL, QStringLiteral("14.5"), QStringLiteral("23F79"),
                             {QStringLiteral("Apple M1 Pro")}, {})});

    // A rejected processor text also takes the architecture with it: the word "Intel" is in there,
    // but x86_64 may not be derived from a refused answer. Neither the processor nor the build has
    // a warning, so the list stays empty although three values are missing.
    MacOutputs tooLong = intelIMac();
    tooLong.processor = printed((longProcessor + QLatin1Char('x')).toUtf8()); // 201 characters
    tooLong.osBuild = printed(QByteArray(201, 'A'));
    cases.push_back({"text_of_201_characters", tooLong,
                     profile(QStringLiteral("iMac19,1"), std::nullopt, std::nullopt, 17179869184ULL,
                             QStringLiteral("13.6.7"), std::nullopt, {QStringLiteral("Radeon Pro 570X")}, {})});

    // The other side of the limit: the same text, one character shorter, is kept whole and gives
    // x86_64 again.
    MacOutputs exactly200 = intelIMac();
    exactly200.processor = printed(longProcessor.toUtf8());
    cases.push_back(
        {"text_of_200_characters", exactly200,
         profile(QStringLiteral("iMac19,1"), longProcessor, QStringLiteral("x86_64"), 17179869184ULL,
                 QStringLiteral("13.6.7"), QStringLiteral("22G720"), {QStringLiteral("Radeon Pro 570X")}, {})});

    // Three answers are refused for a character in the middle of the text. The processor drops out
    // silently, while the architecture survives because it comes from the arm64 answer.
    MacOutputs innerControl = appleSilicon();
    innerControl.model = printed("MacBookPro18,\t3");
    // The space after the escape ends it: a hex escape takes in every hex digit that follows.
    innerControl.processor = printed("Apple\x1b M1 Pro");
    innerControl.osVersion = printed("14.\u00ad5"); // soft hyphen, a format character
    cases.push_back(
        {"inner_tab_or_control_character", innerControl,
         profile(std::nullopt, std::nullopt, QStringLiteral("arm64"), 34359738368ULL, std::nullopt,
                 QStringLiteral("23F79"), {QStringLiteral("Apple M1 Pro")}, {kModelWarning, kVersionWarning})});

    // Counterpart of the inner tab above: whitespace at the ends is removed before the text is
    // judged, so this model is still accepted.
    MacOutputs outerTabs = appleSilicon();
    outerTabs.model = printed("\tMacBookPro18,3\t");
    cases.push_back({"tabs_at_the_ends_are_trimmed", outerTabs,
                     profile(QStringLiteral("MacBookPro18,3"), QStringLiteral("Apple M1 Pro"), QStringLiteral("arm64"),
                             34359738368ULL, QStringLiteral("14.5"), QStringLiteral("23F79"),
                             {QStringLiteral("Apple M1 Pro")}, {})});

    // Spoils two answers despite the case name. A memory size of 0 counts as unreadable, so the
    // memory warning follows the model warning.
    MacOutputs iPad = appleSilicon();
    iPad.model = printed("iPad8,1");
    iPad.memory = printed("0");
    cases.push_back({"model_failing_the_pattern", iPad,
                     profile(std::nullopt, QStringLiteral("Apple M1 Pro"), QStringLiteral("arm64"), std::nullopt,
                             QStringLiteral("14.5"), QStringLiteral("23F79"), {QStringLiteral("Apple M1 Pro")},
                             {kModelWarning, kMemoryWarning})});

    // Two different failures, a tool with no answer and one that timed out, must both read as a
    // missing value. The version warning comes before the graphics one.
    MacOutputs noProfiler = intelIMac();
    noProfiler.displays.reset();
    noProfiler.osVersion = CommandResult{CommandResult::kTimedOut, {}, QStringLiteral("timed out")};
    cases.push_back({"missing_and_hanging_tools", noProfiler,
                     profile(QStringLiteral("iMac19,1"), QStringLiteral("Intel(R) Core(TM) i5-8500 CPU @ 3.00GHz"),
                             QStringLiteral("x86_64"), 17179869184ULL, std::nullopt, QStringLiteral("22G720"), {},
                             {kVersionWarning, kGraphicsWarning})});

    // With nothing to read, the profile is empty and all four warnings appear, which fixes their
    // complete order.
    cases.push_back({"every_tool_missing", MacOutputs{},
                     profile(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, {},
                             {kModelWarning, kVersionWarning, kGraphicsWarning, kMemoryWarning})});
    return cases;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScanCase. Without it a failure would print the row as raw bytes.
void PrintTo(const ScanCase &row, std::ostream *out)
{
    *out << row.name;
}

class HardwareScannerScanTest : public ::testing::TestWithParam<ScanCase>
{
};

TEST_P(HardwareScannerScanTest, ReadsTheProfileAndWarnsInOrder)
{
    // The canned tools sit beneath a real LocalCommandRunner, so the scanner goes through that
    // class just as in the live test at the end.
    const HardwareScanner scanner(
        std::make_shared<LocalCommandRunner>(LocalCommandRunner::kDefaultTimeout, toolsFor(GetParam().outputs)));
    const HardwareProfile scanned = scanner.scan();
    EXPECT_EQ(scanned, GetParam().expected);
    // Equality of profiles already covers the warnings; this check prints the two lists on their
    // own when they differ. List comparison is sensitive to order.
    EXPECT_EQ(scanned.warnings, GetParam().expected.warnings);
}

INSTANTIATE_TEST_SUITE_P(Macs, HardwareScannerScanTest, ::testing::ValuesIn(scanCases()),
                         [](const auto &row) { return std::string(row.param.name); });

// One raw text fed to one field of parse(); the rest comes from a complete Apple-silicon Mac.
enum class Field { Model, Processor, Arm64, Memory, Version, Build };

// An empty text stands for a tool that gave nothing, and an empty expectation means the text must
// be refused.
struct FieldCase
{
    const char *name;
    Field field;
    std::optional<QString> text;
    // What the field reads as; for Arm64 and Processor the architecture.
    std::optional<QString> expected;
};

void PrintTo(const FieldCase &row, std::ostream *out)
{
    *out << row.name;
}

class HardwareScannerFieldTest : public ::testing::TestWithParam<FieldCase>
{
};

// Starts from seven valid inputs and swaps in the row's text for one field, so a warning or a
// missing value can be traced to that text. The second switch checks the matching result.
TEST_P(HardwareScannerFieldTest, AcceptsOnlyWhatThePatternAllows)
{
    std::optional<QString> model = QStringLiteral("Mac14,2");
    std::optional<QString> processor = QStringLiteral("Apple M2");
    std::optional<QString> arm64 = QStringLiteral("1");
    std::optional<QString> memory = QStringLiteral("8589934592");
    std::optional<QString> version = QStringLiteral("14.5");
    std::optional<QString> build = QStringLiteral("23F79");
    const FieldCase &row = GetParam();
    switch (row.field) {
    case Field::Model:
        model = row.text;
        break;
    case Field::Processor:
        processor = row.text;
        // An arm64 answer of "1" would settle the architecture by itself, and the processor text
        // under test would have no effect.
        arm64.reset();
        break;
    case Field::Arm64:
        arm64 = row.text;
        // An Intel name makes both outcomes visible: "1" must win over it and give arm64, while
        // "0" must fall back to it and give x86_64.
        processor = QStringLiteral("Intel Core i7");
        break;
    case Field::Memory:
        memory = row.text;
        break;
    case Field::Version:
        version = row.text;
        break;
    case Field::Build:
        build = row.text;
        break;
    }
    // Calls the parser without starting a tool. The displays come from a good fixture, so no
    // graphics warning can get into the lists checked below.
    const HardwareProfile parsed =
        HardwareScanner::parse(model, processor, arm64, memory, version, build,
                               QString::fromUtf8(fixture("system_profiler/displays-apple-silicon.json")));

    switch (row.field) {
    case Field::Model:
        EXPECT_EQ(parsed.modelIdentifier, row.expected);
        // Negating the optional asks whether it is empty, so the warning must be there exactly
        // when the model was refused.
        EXPECT_EQ(parsed.warnings.contains(kModelWarning), !row.expected);
        break;
    case Field::Processor:
    case Field::Arm64:
        EXPECT_EQ(parsed.architecture, row.expected);
        // An unknown architecture is not reported, so the list must be empty for the refused rows
        // as well.
        EXPECT_TRUE(parsed.warnings.isEmpty());
        break;
    case Field::Memory:
        // Turns the number back into decimal text so that it fits the shared expectation type. The
        // input "+8589934592" therefore has to come out as "8589934592".
        EXPECT_EQ(parsed.memoryBytes ? std::optional(QString::number(*parsed.memoryBytes)) : std::nullopt,
                  row.expected);
        EXPECT_EQ(parsed.warnings.contains(kMemoryWarning), !row.expected);
        break;
    case Field::Version:
        EXPECT_EQ(parsed.osVersion, row.expected);
        EXPECT_EQ(parsed.warnings.contains(kVersionWarning), !row.expected);
        break;
    case Field::Build:
        EXPECT_EQ(parsed.osBuild, row.expected);
        // A refused build is silent too, unlike a refused version.
        EXPECT_TRUE(parsed.warnings.isEmpty());
        break;
    }
}

// The expectation is given apart from the text because it may differ, as when a newline is trimmed
// or an architecture is derived.
FieldCase accepts(const char *name, Field field, const char *text, const char *expected)
{
    return {name, field, QString::fromUtf8(text), QString::fromUtf8(expected)};
}

// Takes an optional instead of a plain string so that a missing answer can be passed as well as a
// bad one.
FieldCase rejects(const char *name, Field field, std::optional<QString> text)
{
    return {name, field, std::move(text), std::nullopt};
}

// Memory is accepted up to 9223372036854775807, which is 2^63 - 1. One more is refused although it
// would fit a quint64, and so is 2^64, which would not. Zero is refused in the form "-000" too. A
// version needs one or two dots and digits from 0 to 9, so Arabic-Indic and fullwidth digits fail.
// A model followed by a second line is refused as a whole; its first line is not taken.
INSTANTIATE_TEST_SUITE_P(
    Texts, HardwareScannerFieldTest,
    ::testing::Values(accepts("model_plain", Field::Model, "MacBookPro18,3", "MacBookPro18,3"),
                      accepts("model_trailing_newline", Field::Model, "MacBookPro18,3\n", "MacBookPro18,3"),
                      accepts("model_virtual_mac", Field::Model, "VirtualMac2,1", "VirtualMac2,1"),
                      rejects("model_ipad", Field::Model, QStringLiteral("iPad8,1")),
                      rejects("model_four_digits", Field::Model, QStringLiteral("MacBookPro1234,1")),
                      rejects("model_absent", Field::Model, std::nullopt),
                      rejects("model_second_line", Field::Model, QStringLiteral("Mac14,2\nMac14,3")),
                      accepts("version_three_parts", Field::Version, "10.15.7", "10.15.7"),
                      accepts("version_two_parts", Field::Version, "14.5", "14.5"),
                      rejects("version_no_dot", Field::Version, QStringLiteral("14")),
                      rejects("version_three_dots", Field::Version, QStringLiteral("15.0.1.2")),
                      rejects("version_nan", Field::Version, QStringLiteral("nan")),
                      rejects("version_inf", Field::Version, QStringLiteral("inf")),
                      rejects("version_space_inside", Field::Version, QStringLiteral("14. 5")),
                      rejects("version_exponent", Field::Version, QStringLiteral("1e1.5")),
                      rejects("version_arabic_indic_digits", Field::Version, QStringLiteral("١٤.٥")),
                      rejects("version_fullwidth_digits", Field::Version, QStringLiteral("１４.５")),
                      accepts("build_plain", Field::Build, "22G720", "22G720"),
                      rejects("build_too_short", Field::Build, QStringLiteral("22")),
                      rejects("build_with_dash", Field::Build, QStringLiteral("22G-720")),
                      accepts("memory_plain", Field::Memory, "17179869184", "17179869184"),
                      accepts("memory_plus_sign", Field::Memory, "+8589934592", "8589934592"),
                      accepts("memory_largest", Field::Memory, "9223372036854775807", "9223372036854775807"),
                      rejects("memory_beyond_json_integers", Field::Memory, QStringLiteral("9223372036854775808")),
                      rejects("memory_largest_unsigned", Field::Memory, QStringLiteral("18446744073709551615")),
                      rejects("memory_zero", Field::Memory, QStringLiteral("0")),
                      rejects("memory_minus_zero", Field::Memory, QStringLiteral("-000")),
                      rejects("memory_negative", Field::Memory, QStringLiteral("-1")),
                      rejects("memory_overflow", Field::Memory, QStringLiteral("18446744073709551616")),
                      rejects("memory_text", Field::Memory, QStringLiteral("sixteen gigabytes")),
                      rejects("memory_sign_only", Field::Memory, QStringLiteral("+")),
                      rejects("memory_inner_space", Field::Memory, QStringLiteral("8 589934592")),
                      rejects("memory_nan", Field::Memory, QStringLiteral("nan")),
                      rejects("memory_fraction", Field::Memory, QStringLiteral("8.5")),
                      rejects("memory_empty", Field::Memory, QStringLiteral("  \n")),
                      accepts("arm64_wins_over_intel", Field::Arm64, "1\n", "arm64"),
                      accepts("no_arm64_intel_processor", Field::Arm64, "0", "x86_64"),
                      accepts("intel_in_lower_case", Field::Processor, "genuine intel(r) cpu", "x86_64"),
                      rejects("processor_without_intel", Field::Processor, QStringLiteral("Apple M2")),
                      rejects("processor_absent", Field::Processor, std::nullopt)),
    [](const auto &row) { return std::string(row.param.name); });

// An empty expected list also means that the graphics warning must appear.
struct GraphicsCase
{
    const char *name;
    std::optional<QString> json;
    QStringList expected;
};

void PrintTo(const GraphicsCase &row, std::ostream *out)
{
    *out << row.name;
}

class HardwareScannerGraphicsTest : public ::testing::TestWithParam<GraphicsCase>
{
};

TEST_P(HardwareScannerGraphicsTest, ListsEachGraphicsProcessorOnce)
{
    // The other six inputs are valid, so the displays text alone decides the result.
    const HardwareProfile parsed = HardwareScanner::parse(
        QStringLiteral("Mac14,2"), QStringLiteral("Apple M2"), QStringLiteral("1"), QStringLiteral("8589934592"),
        QStringLiteral("14.5"), QStringLiteral("23F79"), GetParam().json);
    EXPECT_EQ(parsed.graphics, GetParam().expected);
    // The warning depends on the resulting list, not on why it is empty: absent output, broken
    // JSON and a valid but empty display array are treated alike.
    EXPECT_EQ(parsed.warnings.contains(kGraphicsWarning), GetParam().expected.isEmpty());
}

GraphicsCase graphicsFixture(const char *name, const char *file, QStringList expected)
{
    return {name, QString::fromUtf8(fixture(file)), std::move(expected)};
}

// Two rows hold valid JSON with a usable model name in the wrong container, an array at the top or
// an object where the display array belongs; both must give nothing. One entry that is not an
// object discards the whole list, not just that entry.
INSTANTIATE_TEST_SUITE_P(
    Displays, HardwareScannerGraphicsTest,
    ::testing::Values(
        graphicsFixture("repeated_gpu_listed_once", "system_profiler/displays-dual-gpu-repeated.json",
                        {QStringLiteral("Intel UHD Graphics 630"), QStringLiteral("AMD Radeon Pro 5500M")}),
        graphicsFixture("name_when_model_unusable", "system_profiler/displays-name-only-and-unusable.json",
                        {QStringLiteral("NVIDIA GeForce GT 750M"), QStringLiteral("Intel Iris Pro")}),
        graphicsFixture("non_object_entry_spoils_the_list", "system_profiler/displays-non-object-entry.json", {}),
        GraphicsCase{"absent", std::nullopt, {}},
        GraphicsCase{"not_json", QStringLiteral("SPDisplaysDataType: none"), {}},
        GraphicsCase{"array_at_top", QStringLiteral(R"([{"sppci_model": "Apple M2"}])"), {}},
        GraphicsCase{
            "displays_not_an_array", QStringLiteral(R"({"SPDisplaysDataType": {"sppci_model": "Apple M2"}})"), {}},
        GraphicsCase{"no_displays", QStringLiteral(R"({"SPDisplaysDataType": []})"), {}}),
    [](const auto &row) { return std::string(row.param.name); });

// Shows that equality takes in the graphics and the warnings, on which the scan tests above
// depend.
TEST(HardwareScannerTest, HandEnteredProfileLeavesTheScannedFactsOut)
{
    // Filled by position like profile() above: the first value is the model and the sixth the
    // system version.
    const HardwareProfile handEntered{
        QStringLiteral("iMac19,1"), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
        QStringLiteral("13.6"),     std::nullopt, {},           false,        {}};
    HardwareProfile other = handEntered;
    EXPECT_EQ(other, handEntered);
    other.graphics.append(QStringLiteral("Radeon Pro 570X"));
    EXPECT_NE(other, handEntered);
    // Puts the copy back first, so that the warnings are the one difference in the last check.
    other = handEntered;
    other.warnings.append(kMemoryWarning);
    EXPECT_NE(other, handEntered);
}

// This machine is not a Mac: the real tools are missing or answer differently, and the scan
// must end with nothing invented.
TEST(HardwareScannerTest, RealScanOnThisSystemReadsNothingAndSaysSo)
{
#if defined(__APPLE__)
    // The macro returns from the test, so on a Mac the scan below does not run.
    GTEST_SKIP() << "reads a real Mac";
#endif
    const HardwareScanner scanner(std::make_shared<LocalCommandRunner>());
    EXPECT_EQ(scanner.scan(),
              profile(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, {},
                      {kModelWarning, kVersionWarning, kGraphicsWarning, kMemoryWarning}));
}

} // namespace
