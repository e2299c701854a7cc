/*
 * Recognises startup items by the beginning of their label and words a summary for those it does
 * not recognise. describe() walks a constant table built on first use and copies out the first
 * matching row. When it finds none, a caller can fall back on genericSummary() for the text and on
 * organization() to draw a vendor name from a certificate subject. Apart from that table there is
 * no shared state, so the functions can be called in any order.
 */
#include "health/StartupItemCatalog.h"

#include "foundation/TextValidation.h"

namespace corbelan::StartupItemCatalog {
namespace {

using Category = StartupItem::Category;

// The texts hold typographic apostrophes, which are several bytes long in UTF-8; decoding them as
// Latin-1 would garble them.
Entry entry(const char *vendor, Category category, const char *summary)
{
    return Entry{QString::fromUtf8(vendor), category, QString::fromUtf8(summary)};
}

// Shared by two rows below, so both labels of the same updater read alike.
const char *const kMicrosoftAutoUpdate = "Microsoft AutoUpdate for Office and other Microsoft apps.";

// Order matters as soon as one prefix begins another: the narrower row must come first or it is
// never reached. A prefix ending in a dot covers a whole vendor, so "com.adobe." matches
// "com.adobe.x" but not "com.adobex". One without a dot also matches the bare label and any longer
// spelling of its last part.
QList<QPair<QString, Entry>> buildEntries()
{
    const auto row = [](const char *prefix, Entry value) { return qMakePair(QString::fromUtf8(prefix), value); };
    return {
        row("com.dortania.opencore-legacy-patcher",
            entry("Dortania", Category::Patcher,
                  "Installed by OpenCore Legacy Patcher. It checks for patcher updates and offers to re-apply root "
                  "patches after macOS updates. Keep it on a patched Mac.")),
        row("com.google.keystone",
            entry("Google", Category::Updater, "Google Software Update. Keeps Chrome and other Google apps current.")),
        row("com.google.GoogleUpdater",
            entry("Google", Category::Updater, "Google’s newer updater for Chrome and other Google apps.")),
        row("com.microsoft.autoupdate", entry("Microsoft", Category::Updater, kMicrosoftAutoUpdate)),
        row("com.microsoft.update", entry("Microsoft", Category::Updater, kMicrosoftAutoUpdate)),
        row("com.microsoft.EdgeUpdater", entry("Microsoft", Category::Updater, "Keeps Microsoft Edge updated.")),
        row("com.microsoft.OneDrive", entry("Microsoft", Category::Sync, "OneDrive’s updater and sync services.")),
        row("com.microsoft.SyncReporter",
            entry("Microsoft", Category::Helper, "Reports OneDrive sync status to Microsoft apps.")),
        row("com.microsoft.office.licensing", entry("Microsoft", Category::Helper, "Microsoft Office license helper.")),
        row("com.adobe.",
            entry("Adobe", Category::Helper,
                  "Part of Adobe Creative Cloud: sign-in, updates, fonts and file sync. Several run all the time "
                  "when Creative Cloud is installed.")),
        row("us.zoom.", entry("Zoom", Category::Updater, "Zoom’s updater and helper services.")),
        row("com.oracle.java",
            entry("Oracle", Category::Updater, "Java’s updater. Only needed if you still use Java apps.")),
        row("com.crystalidea.macsfancontrol",
            entry("CrystalIdea", Category::Helper,
                  "Macs Fan Control’s privileged helper, which writes fan speeds to the SMC.")),
        row("com.macpaw.", entry("MacPaw", Category::Helper,
                                 "CleanMyMac’s background agent (monitoring, menu bar and scheduled cleanups).")),
        row("net.mullvad.", entry("Mullvad", Category::Security, "Mullvad VPN’s system service.")),
        row("org.wireshark.ChmodBPF", entry("Wireshark", Category::Security,
                                            "Lets Wireshark capture network packets without administrator rights.")),
        row("com.steelseries.", entry("SteelSeries", Category::Peripheral,
                                      "SteelSeries GG / Engine for SteelSeries keyboards, mice and headsets.")),
        row("com.logitech.",
            entry("Logitech", Category::Peripheral, "Logitech device software (Options, G HUB or similar).")),
        row("com.razer.", entry("Razer", Category::Peripheral, "Razer Synapse device software.")),
        row("com.gopro.", entry("GoPro", Category::Peripheral, "GoPro Webcam’s background service.")),
        row("com.wdc.",
            entry("Western Digital", Category::Peripheral, "Western Digital / SanDisk drive utility helper.")),
        row("com.dropbox.", entry("Dropbox", Category::Sync, "Dropbox’s updater and helper.")),
        row("com.teamviewer.", entry("TeamViewer", Category::Security,
                                     "TeamViewer remote access service. Remove it if you don’t use TeamViewer.")),
        row("com.anydesk.",
            entry("AnyDesk", Category::Security, "AnyDesk remote access service. Remove it if you don’t use AnyDesk.")),
        row("de.appsolute.",
            entry("appsolute", Category::Helper, "MAMP PRO’s privileged helper for local web servers.")),
        row("net.telestream.",
            entry("Telestream", Category::Helper, "Telestream license helper (ScreenFlow and related apps).")),
        row("com.citrix.", entry("Citrix", Category::Helper, "Citrix Workspace services.")),
        row("com.spotify.", entry("Spotify", Category::Helper, "Spotify’s web helper.")),
    };
}

// Only spaces and tabs count as blank here; line breaks and other Unicode spaces stay in the name.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

const QList<QPair<QString, Entry>> &entries()
{
    // Built once, on first use, so every lookup walks the same list and references into it stay
    // valid while the program runs.
    static const QList<QPair<QString, Entry>> table = buildEntries();
    return table;
}

std::optional<Entry> describe(const QString &label)
{
    // A linear walk is what gives the table its first-match rule; a sorted or hashed container
    // would lose it.
    for (const auto &[prefix, value] : entries()) {
        if (label.startsWith(prefix, Qt::CaseSensitive))
            return value;
    }
    return std::nullopt;
}

QString genericSummary(const QString &label, const std::optional<QString> &program, bool exists)
{
    // Tested first because the path of a deleted app still contains ".app/" and would otherwise be
    // summed up as part of that app. Without a program path, `exists` plays no role and the label
    // is used.
    if (program && !exists)
        return QStringLiteral("Its program is missing, so it can’t run. This is usually left behind by an app that was "
                              "deleted.");
    if (program) {
        // The first ".app/" is taken, so a helper nested in another bundle is credited to the
        // outer app. The slash in the pattern keeps a path that merely ends in ".app" from
        // matching.
        const qsizetype bundleEnd = program->indexOf(QStringLiteral(".app/"), 0, Qt::CaseSensitive);
        if (bundleEnd >= 0) {
            // For "/Applications/Foo.app/Contents/MacOS/foo" this is "/Applications/Foo", and the
            // part after its last slash gives "Part of Foo.".
            const QString bundle = program->left(bundleEnd);
            return QStringLiteral("Part of ") + bundle.mid(bundle.lastIndexOf(QLatin1Char('/')) + 1) + QLatin1Char('.');
        }
    }
    return QStringLiteral("Background item “") + label + QStringLiteral("”.");
}

std::optional<QString> organization(const QString &subject)
{
    QString text = subject;
    // A subject without a colon is kept whole. "Developer ID Application: Acme (UK) (TEAM)"
    // becomes " Acme (UK) (TEAM)".
    if (const qsizetype colon = text.indexOf(QLatin1Char(':')); colon >= 0)
        text = text.mid(colon + 1);
    // The last " (" is used so that earlier parentheses survive: " Acme (UK) (TEAM)" becomes "
    // Acme (UK)". Text that does not end in ")" is not cut.
    if (text.endsWith(QLatin1Char(')'))) {
        if (const qsizetype team = text.lastIndexOf(QStringLiteral(" (")); team >= 0)
            text.truncate(team);
    }
    // Trimming comes last because the space after the colon is still needed above: in "X: (TEAM)"
    // the " (" is found at position 0, nothing remains, and the result is nullopt.
    text = trimmed(text, isBlank);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace corbelan::StartupItemCatalog
