/*
 * Checks how command-line arguments choose a mode, and how each diagnostic mode turns its result
 * into output and an exit status. The printing functions are given in-memory buffers in place of
 * the standard streams, so a test can read the exact bytes or make writing fail. The JSON is then
 * parsed again, which ties the printed verdict to the exit status.
 */
#include "shell/CommandLineModes.h"

#include "foundation/Error.h"
#include "selftest/RuntimeCheck.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using CommandLineModes::Mode;

TEST(CommandLineModes, FlagsMatchWholeArgumentsAnywhere)
{
    const QString program = QStringLiteral("/opt/tessary/bin/tessary");
    struct Case
    {
        QStringList arguments;
        Mode mode;
    };
    // The self-test wins over the runtime check in either order, so position does not matter. A
    // flag must match a whole argument exactly: a value after =, another case, a longer ending or
    // missing dashes all leave the normal application mode.
    const QList<Case> cases{
        {{program}, Mode::Application},
        {{program, QStringLiteral("--runtime-check")}, Mode::RuntimeCheck},
        {{program, QStringLiteral("--release-self-test")}, Mode::ReleaseSelfTest},
        {{program, QStringLiteral("--runtime-check"), QStringLiteral("--release-self-test")}, Mode::ReleaseSelfTest},
        {{program, QStringLiteral("--release-self-test"), QStringLiteral("--runtime-check")}, Mode::ReleaseSelfTest},
        {{program, QStringLiteral("-v"), QStringLiteral("--runtime-check"), QStringLiteral("x")}, Mode::RuntimeCheck},
        {{program, QStringLiteral("--runtime-check=1")}, Mode::Application},
        {{program, QStringLiteral("--Runtime-Check")}, Mode::Application},
        {{program, QStringLiteral("--release-self-test-now")}, Mode::Application},
        {{program, QStringLiteral("runtime-check")}, Mode::Application},
    };
    for (const Case &item : cases)
        EXPECT_EQ(CommandLineModes::modeFor(item.arguments), item.mode) << item.arguments.join(u' ').toStdString();
}

TEST(CommandLineModes, PrintsIndentedSortedJsonWithOneNewline)
{
    // Built with zeta before alpha, so finding alpha first in the text shows that nested objects
    // are sorted too, not just the top level.
    QJsonObject nested{{QStringLiteral("zeta"), 1}, {QStringLiteral("alpha"), 2}};
    const QByteArray text =
        CommandLineModes::printed({{QStringLiteral("b"), nested}, {QStringLiteral("a"), QStringLiteral("x")}});
    EXPECT_TRUE(text.endsWith("}\n")) << text.toStdString();
    EXPECT_FALSE(text.endsWith("\n\n"));
    EXPECT_LT(text.indexOf("\"a\""), text.indexOf("\"b\""));
    EXPECT_LT(text.indexOf("\"alpha\""), text.indexOf("\"zeta\""));
    // Top-level entries are indented by four spaces.
    EXPECT_TRUE(text.contains("\n    \"a\": \"x\"")) << text.toStdString();
}

// The first item always passes, so the verdict depends on the second one alone. The single empty
// optional lets the test check that an absent value is omitted and not printed as null.
RuntimeCheck::Report reportWith(RuntimeCheck::Result result)
{
    return {QStringLiteral("12.0.0"),
            std::nullopt,
            QStringLiteral("x86_64"),
            {{QStringLiteral("SHA-256 verification (CryptoKit)"), RuntimeCheck::Result::Pass, QStringLiteral("ok")},
             {QStringLiteral("Time Machine status"), result, QStringLiteral("detail")}}};
}

// A parse error is recorded but does not stop the test. The object is then empty, so checks on its
// values fail as well instead of crashing.
QJsonObject parsed(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << bytes.toStdString();
    return document.object();
}

TEST(CommandLineModes, RuntimeCheckExitFollowsPassedAndPrinting)
{
    struct Case
    {
        RuntimeCheck::Result result;
        bool writable;
        int exitStatus;
    };
    // Limited still exits with 0; only a failed item or a failed write gives 1.
    const QList<Case> cases{
        {RuntimeCheck::Result::Pass, true, 0},
        {RuntimeCheck::Result::Limited, true, 0},
        {RuntimeCheck::Result::Failed, true, 1},
        // A report that could not be printed is never reported as a pass.
        {RuntimeCheck::Result::Pass, false, 1},
    };
    for (const Case &item : cases) {
        QByteArray bytes;
        QBuffer output(&bytes);
        // A buffer opened read-only refuses writes, which stands for an output that cannot be
        // printed to.
        ASSERT_TRUE(output.open(item.writable ? QIODevice::WriteOnly : QIODevice::ReadOnly));
        EXPECT_EQ(CommandLineModes::printRuntimeCheck(reportWith(item.result), output), item.exitStatus);
        // Nothing was written, so there is no JSON to parse for this row.
        if (!item.writable) {
            EXPECT_TRUE(bytes.isEmpty());
            continue;
        }
        const QJsonObject object = parsed(bytes);
        EXPECT_EQ(object.value(QStringLiteral("passed")).toBool(), item.exitStatus == 0);
        // Needed beside the check above: toBool() gives false for a missing or non-bool value,
        // which would look right in the failed row.
        EXPECT_TRUE(object.value(QStringLiteral("passed")).isBool());
        EXPECT_FALSE(object.contains(QStringLiteral("build"))) << "no nulls: an absent build is left out";
        EXPECT_FALSE(bytes.contains("null"));
        EXPECT_EQ(object.value(QStringLiteral("items")).toArray().size(), 2);
        EXPECT_EQ(object.value(QStringLiteral("macOS")).toString(), QStringLiteral("12.0.0"));
    }
}

TEST(CommandLineModes, ReleaseSelfTestPrintsReportOrOneErrorLine)
{
    QByteArray out;
    QByteArray err;
    QBuffer output(&out);
    QBuffer error(&err);
    ASSERT_TRUE(output.open(QIODevice::WriteOnly));
    ASSERT_TRUE(error.open(QIODevice::WriteOnly));
    // The self-test is passed in as a function, so one that returns and one that throws can both
    // be tried without running the real diagnostics.
    EXPECT_EQ(CommandLineModes::printReleaseSelfTest(
                  [] {
                      return QJsonObject{{QStringLiteral("passed"), true}};
                  },
                  output, error),
              0);
    EXPECT_EQ(parsed(out).value(QStringLiteral("passed")), QJsonValue(true));
    EXPECT_TRUE(err.isEmpty());

    // Clearing the bytes does not move the buffer's position, which is still at the end of the
    // first report. Without the seek, a later write would start beyond the end of the emptied
    // array.
    out.clear();
    output.seek(0);
    EXPECT_EQ(
        CommandLineModes::printReleaseSelfTest(
            []() -> QJsonObject { throw Error(QStringLiteral("The local compatibility engine could not be loaded.")); },
            output, error),
        1);
    // On failure nothing goes to standard output, so a reader of the JSON never sees half a
    // report; the message goes to the error stream as one line.
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(err, QByteArray("Tessary production diagnostics failed: The local compatibility engine could not be "
                              "loaded.\n"));
}

} // namespace
} // namespace corbelan
