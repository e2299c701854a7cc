/*
 * Builds program folders and .app bundles in a temporary folder and asks for each whether it can
 * serve as the source of the running program. A table pairs every path with the executable
 * expected inside it, relative to that path, or with nullopt where the folder must be refused. All
 * folders are on disk before the table is walked, and a failing row prints its name without
 * stopping the others.
 */
#include "kit/KitAppSource.h"

#include "KitFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using kittest::writeBytes;

TEST(KitAppSourceTest, AcceptsOnlyThisProgramsBundleOrInstalledFolder)
{
    QTemporaryDir folder;
    const QString running = folder.filePath(QStringLiteral("running/tessary"));
    // The bytes follow from size and seed alone, so each file written with 40000 and 5 equals the
    // running program, while seed 6 gives another build of the same length.
    writeBytes(running, kittest::patterned(40000, 5));
    const auto installed = [&](const QString &name) {
        const QString root = folder.filePath(name);
        writeBytes(root + QStringLiteral("/bin/tessary"), kittest::patterned(40000, 5));
        QDir().mkpath(root + QStringLiteral("/share/tessary/Corbelan_CorbelanCore.bundle"));
        return root;
    };
    // Writes no executable: the expected Contents/MacOS path comes from the CFBundleExecutable
    // value in the Info.plist.
    const auto bundle = [&](const QString &name, const QString &identifier, const QString &executable) {
        const QString root = folder.filePath(name);
        writeBytes(root + QStringLiteral("/Contents/Info.plist"), kittest::infoPlist(identifier, executable).toUtf8());
        return root;
    };

    const QString prefix = installed(QStringLiteral("opt-tessary"));
    const QString shared = installed(QStringLiteral("usr"));
    // The second program in bin is all that sets this folder apart from the accepted one.
    writeBytes(shared + QStringLiteral("/bin/ls"), "another program");
    const QString otherBuild = installed(QStringLiteral("other-build"));
    writeBytes(otherBuild + QStringLiteral("/bin/tessary"), kittest::patterned(40000, 6));
    const QString noShare = installed(QStringLiteral("no-share"));
    QDir(noShare + QStringLiteral("/share")).removeRecursively();

    const QString corbelan = QStringLiteral("com.quenwick.Corbelan");
    struct Case
    {
        const char *name;
        QString path;
        // Relative to `path`; nullopt means that the folder is refused.
        std::optional<QString> executable;
    };
    const Case cases[] = {
        {"installed folder", prefix, QStringLiteral("bin/tessary")},
        {"installed folder written with a slash", prefix + QLatin1Char('/'), QStringLiteral("bin/tessary")},
        {"shared prefix", shared, std::nullopt},
        {"another build", otherBuild, std::nullopt},
        {"no resources", noShare, std::nullopt},
        {"release bundle", bundle(QStringLiteral("A.app"), corbelan, QStringLiteral("Tessary")),
         QStringLiteral("Contents/MacOS/Tessary")},
        {"development bundle", bundle(QStringLiteral("B.app"), corbelan + QStringLiteral(".dev"), QStringLiteral("T")),
         QStringLiteral("Contents/MacOS/T")},
        {"other identifier",
         bundle(QStringLiteral("C.app"), QStringLiteral("com.quenwick.CorbelanX"), QStringLiteral("T")), std::nullopt},
        {"empty executable", bundle(QStringLiteral("D.app"), corbelan, QString()), std::nullopt},
        {"executable with ..", bundle(QStringLiteral("E.app"), corbelan, QStringLiteral("..T")), std::nullopt},
        {"bare .app", bundle(QStringLiteral(".app"), corbelan, QStringLiteral("T")), std::nullopt},
        {"bundle form without the extension", bundle(QStringLiteral("F.bundle"), corbelan, QStringLiteral("T")),
         std::nullopt},
    };
    for (const Case &test : cases) {
        const std::optional<KitAppSource> source = KitAppSource::identify(test.path, running);
        // Comparing optionals catches both a wrong executable and a wrong acceptance or refusal.
        EXPECT_EQ(source ? std::optional<QString>(source->executable) : std::nullopt, test.executable) << test.name;
    }
}

} // namespace
} // namespace corbelan
