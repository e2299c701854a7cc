#pragma once

#include <QJsonObject>
#include <QStringList>

#include <functional>

class QIODevice;

namespace corbelan {

namespace RuntimeCheck {
struct Report;
}

// The two command-line checks that run instead of the windowed application. Both run without a
// display and report only through standard output, standard error and the exit status.
namespace CommandLineModes {

enum class Mode { Application, ReleaseSelfTest, RuntimeCheck };

inline constexpr const char *kReleaseSelfTestFlag = "--release-self-test";
inline constexpr const char *kRuntimeCheckFlag = "--runtime-check";
inline constexpr const char *kSelfTestFailurePrefix = "Tessary production diagnostics failed: ";

// The mode an argument list asks for: an argument exactly equal to a flag, anywhere in the list;
// the release self-test wins over the runtime check.
[[nodiscard]] Mode modeFor(const QStringList &arguments);

// The report as printed: indented JSON with sorted keys and one final newline.
[[nodiscard]] QByteArray printed(const QJsonObject &object);

// Runs `selfTest` (which returns the encoded report or throws) and prints its report on
// `output`, or the failure line on `error`. Returns the exit status: 0 only when the report was
// written whole.
[[nodiscard]] int printReleaseSelfTest(const std::function<QJsonObject()> &selfTest, QIODevice &output,
                                       QIODevice &error);
// Prints the report with its "passed" key on `output`. Returns 0 when the report passed and was
// written whole, else 1: a report that could not be printed never counts as a pass.
[[nodiscard]] int printRuntimeCheck(const RuntimeCheck::Report &report, QIODevice &output);

// The two modes over this computer's real readers, printing on the process's standard streams.
// A QCoreApplication must exist.
[[nodiscard]] int runReleaseSelfTest();
[[nodiscard]] int runRuntimeCheck();

} // namespace CommandLineModes
} // namespace corbelan
