/*
 * Builds launchd property lists and program files in a temporary folder and runs the real
 * inventory over them, so that tests see items as a scan yields them. Callers add items and mark
 * programs as Apple's in either order, then call scan(). Both steps map a program path through
 * at(), so the same path must be given to each. The function at the end fills a tree with a varied
 * set for tests and pictures of a whole page.
 */
#pragma once

#include "health/StartupItemsInventory.h"

#include "testing/FixtureCodeSignatureChecking.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

namespace corbelan::testing {

// A Mac's launch-agent and launch-daemon folders in a temporary folder, with the programs the
// items start, scanned by the real inventory.
class StartupItemsTree
{
public:
    // Callers fill this by position, so the order of the flags is part of its use: exists, at
    // load, keep alive, scheduled, disabled. A new field belongs at the end, or the existing lists
    // change their meaning.
    struct Plist
    {
        QString label;
        // Under the tree when it starts with "/"; none for an item without a program.
        std::optional<QString> program;
        // Has an effect only with a program. False still writes the path into the file but creates
        // nothing there, which is how a leftover is made.
        bool programExists = true;
        bool runAtLoad = false;
        bool keepAlive = false;
        bool scheduled = false;
        bool disabled = false;
    };

    // The home folder lies beside the root and not inside it, so the user's agents and the shared
    // ones never mix.
    [[nodiscard]] QString home() const { return m_dir.filePath(QStringLiteral("home")); }
    [[nodiscard]] QString root() const { return m_dir.filePath(QStringLiteral("root")); }
    // Where a program written as `path` lies in the tree.
    [[nodiscard]] QString at(const QString &path) const { return root() + path; }

    // Writes the item's file into the scope's folder and, when it should exist, its program.
    void add(StartupItem::Scope scope, const Plist &plist)
    {
        // Scopes differ only by folder, and the file itself does not name its scope. Anything that
        // is neither kind of agent is written as a daemon.
        const QString folder = scope == StartupItem::Scope::UserAgent ? home() + QStringLiteral("/Library/LaunchAgents")
                               : scope == StartupItem::Scope::Agent   ? root() + QStringLiteral("/Library/LaunchAgents")
                                                                    : root() + QStringLiteral("/Library/LaunchDaemons");
        QDir().mkpath(folder);
        // Label and program go into the XML without escaping, so they must not contain & or <.
        QString body = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                      "<plist version=\"1.0\"><dict><key>Label</key><string>%1</string>")
                           .arg(plist.label);
        if (plist.program) {
            // The file names the program by its place in the temporary folder, not by the path as
            // given, so a scan looks for it there and does not depend on what the test machine has
            // installed.
            const QString program = at(*plist.program);
            body += QStringLiteral("<key>ProgramArguments</key><array><string>%1</string></array>").arg(program);
            if (plist.programExists) {
                QDir().mkpath(QFileInfo(program).path());
                // Opening for writing is enough to create the file. It stays empty, as it only has
                // to exist.
                QFile file(program);
                (void)file.open(QIODevice::WriteOnly);
            }
        }
        // A false flag leaves its key out, as real files mostly do, instead of writing a false
        // value.
        const auto flag = [&body](const char *key, bool on) {
            if (on)
                body += QStringLiteral("<key>%1</key><true/>").arg(QString::fromLatin1(key));
        };
        flag("RunAtLoad", plist.runAtLoad);
        flag("KeepAlive", plist.keepAlive);
        flag("Disabled", plist.disabled);
        // An interval of 3600 seconds, one hour, stands for any schedule.
        if (plist.scheduled)
            body += QStringLiteral("<key>StartInterval</key><integer>3600</integer>");
        body += QStringLiteral("</dict></plist>\n");
        // The label is also the file name, so adding the same label twice in one scope replaces
        // the first item. The file is closed when add() returns, which puts the content on disk
        // before a scan.
        QFile file(folder + QLatin1Char('/') + plist.label + QStringLiteral(".plist"));
        (void)file.open(QIODevice::WriteOnly);
        file.write(body.toUtf8());
    }

    // Marks the program at `path` (as given to add) as Apple's own code.
    void signByApple(const QString &path) { m_signatures.appleSigned.insert(at(path)); }

    [[nodiscard]] QList<StartupItem> scan(const QSet<QString> &running = {}) const
    {
        // A new inventory is made for each call, so items and signatures added since the last scan
        // are taken into account. The running set holds process names, not labels or paths.
        return StartupItemsInventory(home(), root(), m_signatures).scan(running);
    }

private:
    // Deletes the folder when the tree goes away. Paths in scanned items then lead nowhere, so the
    // tree must live as long as anything still looks them up. It also makes the tree impossible to
    // copy.
    QTemporaryDir m_dir;
    FixtureCodeSignatureChecking m_signatures;
};

// A Mac after a few years of apps: updaters, sync, a patcher, a VPN removed long ago, and two of
// Apple's own items.
inline QList<StartupItem> livedInMac(StartupItemsTree &tree)
{
    using Scope = StartupItem::Scope;
    // This path ends up under the tree's root, although the item's file goes into the home folder.
    // Only the file's place decides the scope.
    const QString google = QStringLiteral("/Users/pat/Library/Google/GoogleSoftwareUpdate/GoogleSoftwareUpdate.bundle/"
                                          "Contents/Resources/GoogleSoftwareUpdateAgent.app/Contents/MacOS/"
                                          "GoogleSoftwareUpdateAgent");
    // The flags read: program exists, starts at load, not kept alive, on a schedule.
    tree.add(Scope::UserAgent, {QStringLiteral("com.google.keystone.agent"), google, true, true, false, true});
    // The first false leaves the program missing, so this user agent is a leftover that is still
    // set to start at login.
    tree.add(Scope::UserAgent,
             {QStringLiteral("com.spotify.webhelper"),
              QStringLiteral("/Applications/Spotify.app/Contents/MacOS/SpotifyWebHelper"), false, true});
    tree.add(Scope::UserAgent,
             {QStringLiteral("com.dropbox.DropboxMacUpdate.agent"),
              QStringLiteral("/Applications/Dropbox.app/Contents/MacOS/DropboxMacUpdate"), true, true, true});
    tree.add(Scope::Agent, {QStringLiteral("com.logitech.manager.daemon"),
                            QStringLiteral("/Applications/Logi Options+.app/Contents/MacOS/logioptionsplus_agent"),
                            true, true, true});
    // An app inside another app, which makes the choice of the enclosing bundle matter.
    tree.add(Scope::Agent, {QStringLiteral("com.microsoft.update.agent"),
                            QStringLiteral("/Library/Application Support/Microsoft/MAU2.0/Microsoft AutoUpdate.app/"
                                           "Contents/MacOS/Microsoft Update Assistant.app/Contents/MacOS/"
                                           "Microsoft Update Assistant"),
                            true, true, false, true});
    tree.add(Scope::Agent, {QStringLiteral("com.apple.photoanalysisd.helper"),
                            QStringLiteral("/System/Library/PrivateFrameworks/photoanalysisd"), true, true});
    // The path must match the one given to add() letter for letter, since the signature is looked
    // up by the full path in the tree.
    tree.signByApple(QStringLiteral("/System/Library/PrivateFrameworks/photoanalysisd"));
    tree.add(Scope::Daemon, {QStringLiteral("com.dortania.opencore-legacy-patcher.auto-patch"),
                             QStringLiteral("/Library/Application Support/Dortania/OpenCore-Patcher.app/Contents/MacOS/"
                                            "OpenCore-Patcher"),
                             true, true});
    tree.add(Scope::Daemon,
             {QStringLiteral("com.teamviewer.teamviewer_service"),
              QStringLiteral("/Applications/TeamViewer.app/Contents/MacOS/TeamViewer_Service"), true, true, true});
    // Missing, at load, kept alive, not scheduled, disabled: a leftover that carries several marks
    // at once. It is also in the running set below, so it counts as running without a program on
    // disk.
    tree.add(Scope::Daemon, {QStringLiteral("com.example.oldvpn.helper"),
                             QStringLiteral("/Library/PrivilegedHelperTools/com.example.oldvpn.helper"), false, true,
                             true, false, true});
    tree.add(Scope::Daemon, {QStringLiteral("com.apple.installer.osmessagetracing"),
                             QStringLiteral("/System/Library/PrivateFrameworks/OSInstaller.framework/Resources/"
                                            "OSMessageTracer"),
                             true, true});
    tree.signByApple(
        QStringLiteral("/System/Library/PrivateFrameworks/OSInstaller.framework/Resources/OSMessageTracer"));
    // Process names are cut to 15 characters, as a process list may give them:
    // com.example.oldvpn.helper becomes com.example.old. The last name has 14 and stays whole.
    // Full names here would not exercise the matching of shortened ones.
    return tree.scan({QStringLiteral("DropboxMacUpdat"), QStringLiteral("logioptionsplus"),
                      QStringLiteral("TeamViewer_Serv"), QStringLiteral("com.example.old"),
                      QStringLiteral("photoanalysisd")});
}

} // namespace corbelan::testing
