#pragma once

#include <QString>

namespace corbelan::testing {

// Where this build keeps what the tests read and run. The paths are compiled into one generated
// file of each test program, not into every file's command line, so the compiler cache serves
// every other file to a clone of the sources anywhere.
[[nodiscard]] QString fixturesDir(); // tests/fixtures of the source tree
[[nodiscard]] QString binaryDir();   // the build folder

// Programs the tests run; each is defined in the test program that uses it.
[[nodiscard]] QString tessaryProgram();
[[nodiscard]] QString sessionStoreWriter();
[[nodiscard]] QString volumeWatchProbe();
[[nodiscard]] QString kitCacheProbe();

} // namespace corbelan::testing
