#pragma once

#include <QString>

// Where this build keeps what the tests read and run. The paths are compiled into one generated
// file of each test program, not into every file's command line, so the compiler cache serves
// every other file to a clone of the sources anywhere.
struct TestPaths
{
    [[nodiscard]] static QString fixturesDir(); // tests/fixtures of the source tree
    [[nodiscard]] static QString binaryDir();   // the build folder

    // Programs the tests run; each is defined in the test program that uses it.
    [[nodiscard]] static QString tessaryProgram();
    [[nodiscard]] static QString sessionStoreWriter();
    [[nodiscard]] static QString volumeWatchProbe();
    [[nodiscard]] static QString kitCacheProbe();
};
