#include "kit/RecoveryKitGuide.h"

#include "compat/advice/TargetWording.h"
#include "compat/plan/InstallationGuide.h"
#include "foundation/IsoDate.h"
#include "media/PatcherDownloadOffer.h"

namespace corbelan::RecoveryKitGuide {
namespace {

// The patcher project's documentation site; its pages are reached only through plain links.
const QString kDocumentationSite = QStringLiteral("https://dortania.github.io");

QString escaped(const QString &value)
{
    QString text = value;
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    text.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return text;
}

// The route and what it implies, decided once for the whole page.
struct Route
{
    QString key;
    const InstallationGuide::Route *route = nullptr;
    bool installed = false;
    bool appleUpgrade = false;
    bool openCore = false;
    bool installerFound = false;
};

Route chooseRoute(const Facts &facts, const InstallationGuide &guide)
{
    Route chosen;
    chosen.key =
        facts.guideRoute ? *facts.guideRoute : (facts.patcher ? QStringLiteral("oclp") : QStringLiteral("unknown"));
    chosen.route = &guide.route(chosen.key);
    chosen.installed = chosen.key == QLatin1String("postInstall") || chosen.key == QLatin1String("installed");
    chosen.appleUpgrade = chosen.key == QLatin1String("appleUpgrade");
    chosen.openCore =
        facts.patcher.has_value() || chosen.key == QLatin1String("oclp") || chosen.key == QLatin1String("postInstall");
    chosen.installerFound = facts.snapshot && facts.snapshot->installer;
    return chosen;
}

QString nextStep(const Route &route)
{
    const QString checkUSB = QStringLiteral("In Tessary, use Preparation → Installation → Check Existing USB. Keep a "
                                            "matching installer; do not erase it merely to add recovery files.");
    QString heading = route.route->next;
    QString text;
    if (route.installed)
        text = QStringLiteral("macOS is already installed on the destination.");
    else if (route.appleUpgrade)
        text = QStringLiteral("Check what Apple offers on the destination. A USB installer is optional.");
    else if (route.installerFound)
        text = QStringLiteral("Follow the steps below on the destination Mac.");
    else if (route.key == QLatin1String("unknown"))
        text = checkUSB;
    else {
        heading = QStringLiteral("Check your installer USB before restarting");
        text = checkUSB;
    }
    return escaped(heading) + QStringLiteral("</h2><p>") + escaped(text) + QStringLiteral("</p>");
}

QString badgeBlock(const Facts &facts, const Route &route)
{
    if (route.installed || route.appleUpgrade)
        return {};
    QString block =
        route.installerFound
            ? QStringLiteral("<div class=\"badge-row\"><span class=\"status positive\">Installer files "
                             "found</span>")
            : QStringLiteral("<div class=\"badge-row\"><span class=\"status neutral\">USB not checked</span>");
    if (route.openCore) {
        const QString efi = facts.snapshot && facts.snapshot->efi == USBEvidence::Found
                                ? QStringLiteral("EFI partition found")
                                : QStringLiteral("EFI not confirmed");
        QString openCore = QStringLiteral("OpenCore not checked");
        if (facts.snapshot && facts.snapshot->openCore == USBEvidence::Found)
            openCore = QStringLiteral("OpenCore files found");
        else if (facts.snapshot && facts.snapshot->openCore == USBEvidence::Missing)
            openCore = QStringLiteral("OpenCore files not found");
        block += QStringLiteral("<span class=\"status neutral\">") + efi
                 + QStringLiteral("</span><span class=\"status neutral\">") + openCore + QStringLiteral("</span>");
    }
    block += QStringLiteral("</div>\n<p class=\"boot-note\">");
    if (route.openCore)
        block += QStringLiteral("OpenCore configuration not verified for the destination. ");
    block += QStringLiteral("Boot not tested. ");
    block += route.openCore ? QStringLiteral("An unmounted or inaccessible EFI means files were not checked, not that "
                                             "they are missing.")
                            : QStringLiteral("File checks do not prove startup.");
    return block + QStringLiteral("</p>");
}

QString planLinkParagraph(const QString &planFileName)
{
    if (const std::optional<QString> link = localPlanLink(planFileName))
        return QStringLiteral("<a class=\"plan-button\" href=\"") + escaped(*link)
               + QStringLiteral("\">Open your saved plan</a>");
    return QStringLiteral("<p>Saved-plan link unavailable. Open the HTML plan from this folder.</p>");
}

QString patcherItem(const Facts &facts)
{
    if (!facts.patcher)
        return {};
    const Facts::Patcher &patcher = *facts.patcher;
    QString item =
        patcher.includedFile
            ? QStringLiteral("<li><h3>OpenCore Legacy Patcher installer <span class=\"status positive\">Included · "
                             "verified</span></h3>\n<p>")
                  + escaped(*patcher.includedFile)
            : QStringLiteral("<li><h3>OpenCore Legacy Patcher installer <span class=\"status caution\">Not "
                             "included</span></h3>\n<p>Download and verify the official package before relying on "
                             "offline recovery.");
    item +=
        QStringLiteral("</p>\n<p class=\"note\">OCLP ") + escaped(patcher.version)
        + QStringLiteral(". An installed app can’t be copied as an installer. Installing this package adds the OCLP "
                         "app and its privileged helper. Tessary never installs it. It does not install OpenCore "
                         "onto EFI or apply root patches.</p>\n<p class=\"note\">Official release: <span "
                         "class=\"url\">")
        + escaped(patcher.releasePage) + QStringLiteral("</span><br>SHA-256: <code>") + escaped(patcher.sha256)
        + QStringLiteral("</code></p></li>");
    return item;
}

QString handoffBlock(const Facts &facts, const Route &route)
{
    // Only a kit that holds the verified package can point to it.
    const QString install = facts.patcher && facts.patcher->includedFile
                                ? QStringLiteral("install the verified OCLP package if needed")
                                : QStringLiteral("install OpenCore Legacy Patcher if needed (this kit holds no "
                                                 "verified package of it)");
    if (route.openCore)
        return QStringLiteral("<p>On the preparation Mac, ") + install
               + QStringLiteral(". In OCLP Settings "
                                "select <strong>destination model ")
               + escaped(facts.modelId)
               + QStringLiteral(
                   "</strong>.</p>\n<p>Choose <strong>Build and Install OpenCore</strong> → external USB → "
                   "its EFI partition. Keep an existing installer; Create macOS Installer erases the USB. "
                   "Never select the preparation Mac’s internal disk for this USB handoff.</p>\n<p>The "
                   "portable OCLP package, USB EFI bootloader and post-install root patches are "
                   "separate.</p>\n<p><a class=\"reference\" href=\"")
               + kDocumentationSite
               + QStringLiteral("/OpenCore-Legacy-Patcher/BUILD.html\">Dortania · Build and Install OpenCore</a></p>");
    if (route.appleUpgrade)
        return QStringLiteral("<p>Use Software Update on the destination Mac. Keep the selected macOS and a restorable "
                              "backup in mind; an installer USB is optional.</p>");
    return QStringLiteral("<p>Confirm the destination’s processor type before using Apple’s startup instructions. The "
                          "preparation host can be a different type of Mac.</p>");
}

QString rootPatchDetails(const Route &route)
{
    if (!route.openCore)
        return {};
    return QStringLiteral(
               "<details><summary>Root-patch downloads &amp; later startup</summary>\n<p>OCLP alone does not "
               "guarantee offline root patching. Keep a tested Ethernet or hotspot connection. Record the destination "
               "model, graphics hardware, exact macOS version and build before installing.</p>\n<p>Some graphics "
               "require an exact-build MetallibSupportPkg or a Kernel Debug Kit (KDK). Tessary has not bundled or "
               "verified these packages; separate files are not covered by this kit’s SHA256SUMS.</p>\n<p><a "
               "class=\"reference\" href=\"")
           + kDocumentationSite
           + QStringLiteral(
               "/OpenCore-Legacy-Patcher/POST-INSTALL.html#packages-requiring-networking\">Dortania · "
               "Required patch packages</a></p>\n<p>To start without the USB later, follow Dortania’s "
               "Post-Installation guide and deliberately install OpenCore to the destination Mac’s internal "
               "EFI. This is a separate action after successful installation.</p></details>");
}

QString stepItems(const QList<InstallationGuide::Step> &steps, const QString &open, const QString &close)
{
    QString items;
    for (const InstallationGuide::Step &step : steps)
        items += open + QStringLiteral("<h3>") + escaped(step.title) + QStringLiteral("</h3><p>") + escaped(step.detail)
                 + QStringLiteral("</p>") + close;
    return items;
}

QString startupHelp(const InstallationGuide::Route &route)
{
    if (!route.help)
        return QStringLiteral("<p>") + escaped(route.missing) + QStringLiteral("</p>");
    return stepItems(route.help->steps, {}, {}) + QStringLiteral("<a class=\"reference\" href=\"")
           + escaped(route.help->url) + QStringLiteral("\">") + escaped(route.help->reference)
           + QStringLiteral(" ↗</a>");
}

// The document head, with the guide's style sheet.
QString documentHead(const InstallationGuide &guide)
{
    return QStringLiteral(
               "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
               "content=\"width=device-width, initial-scale=1\">\n<meta http-equiv=\"Content-Security-Policy\" "
               "content=\"default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'\">\n<meta "
               "name=\"color-scheme\" content=\"light dark\"><title>START HERE · Tessary Recovery Kit</title><style>")
           + guide.css() + QStringLiteral("</style></head>\n");
}

// The title block, the next step and the route's badges.
QString heroAndNextStep(const Facts &facts, const Route &route, const InstallationGuide &guide)
{
    QString part = QStringLiteral("<body><a class=\"skip\" href=\"#next\">Skip to your next step</a><main>\n"
                                  "<header class=\"hero\"><p class=\"brand\">Tes<span>sary</span></p><p "
                                  "class=\"eyebrow\">Recovery kit · Start here</p><h1>")
                   + escaped(targetTitle(facts.targetName, facts.targetChosen))
                   + QStringLiteral("</h1>\n<p class=\"meta\">Destination: ") + escaped(facts.modelId)
                   + QStringLiteral("</p><span class=\"status\">") + escaped(facts.routeLabel)
                   + QStringLiteral("</span></header>\n<section class=\"next\" id=\"next\"><p class=\"eyebrow\">Your "
                                    "next step</p><h2>");
    part += nextStep(route);
    if (facts.manual)
        part += QStringLiteral("<p class=\"note\">")
                + escaped(route.appleUpgrade ? guide.crossMacUpdate() : guide.crossMac()) + QStringLiteral("</p>");
    return part + QStringLiteral("</section>\n") + badgeBlock(facts, route) + QStringLiteral("\n");
}

// The warnings for a prerelease patcher and for a kit without its patcher package.
QString routeCautions(const Facts &facts, const Route &route)
{
    QString part;
    if (facts.patcher && facts.patcher->prerelease)
        part += QStringLiteral("<p class=\"safety caution\"><strong>Prerelease route.</strong> Crashes and data loss "
                               "are possible; review compatibility before proceeding.</p>");
    part += QStringLiteral("\n");
    if (!route.openCore || (facts.patcher && facts.patcher->includedFile))
        return part;
    part += QStringLiteral("<p class=\"safety caution\"><strong>Offline kit incomplete — OCLP package "
                           "missing.</strong> ");
    // No package can be had where this version reviewed none: say so instead of sending the reader
    // after one, and link the releases.
    if (!facts.patcher && facts.packageUnreviewed)
        return part + escaped(QString::fromUtf8(kNoReviewedPatcherPackage))
               + QStringLiteral(" <a class=\"reference\" href=\"") + escaped(QString::fromLatin1(kPatcherReleasesPage))
               + QStringLiteral("\">OCLP Releases on GitHub ↗</a></p>");
    return part + QStringLiteral("Get and verify the official package before relying on offline recovery.</p>");
}

// The section links, the installation steps, the restarts, startup help and what comes after.
QString installSections(const Route &route, const InstallationGuide &guide)
{
    const InstallationGuide::Route &texts = *route.route;
    QString part = QStringLiteral("\n<nav aria-label=\"Guide sections\"><a href=\"#install\">Steps</a><a "
                                  "href=\"#restarts\">Restarts</a><a href=\"#startup-help\">")
                   + (route.appleUpgrade ? QStringLiteral("Update help") : QStringLiteral("Startup help"))
                   + QStringLiteral("</a></nav>\n<section class=\"card\" id=\"install\"><h2>") + escaped(texts.title)
                   + QStringLiteral("</h2><ol class=\"steps\">");
    part += stepItems(texts.steps, QStringLiteral("<li>"), QStringLiteral("</li>"));
    part += QStringLiteral("</ol></section>\n<p class=\"safety\">") + escaped(guide.safety())
            + QStringLiteral("</p>\n<section class=\"card\" id=\"restarts\"><h2>After the first restart</h2><p>")
            + escaped(texts.restart) + QStringLiteral("</p></section>\n<details id=\"startup-help\"><summary>")
            + (route.appleUpgrade ? QStringLiteral("Update not offered?")
                                  : QStringLiteral("If the installer doesn’t appear"))
            + QStringLiteral("</summary>") + startupHelp(texts)
            + QStringLiteral("</details>\n<section class=\"card\"><h2>");
    part += (route.key == QLatin1String("postInstall") ? QStringLiteral("After patching")
                                                       : QStringLiteral("After macOS is installed"))
            + QStringLiteral("</h2><p>") + escaped(texts.after) + QStringLiteral("</p>");
    if (route.openCore)
        part += QStringLiteral("<p class=\"note\">Root patches may need internet for exact-build downloads.</p>");
    return part + QStringLiteral("</section>\n<a class=\"reference\" href=\"") + escaped(texts.url)
           + QStringLiteral("\">") + escaped(texts.reference)
           + QStringLiteral(" ↗</a><p class=\"note\">Official documentation · links need internet. This guide opens "
                            "offline.</p>\n");
}

QString handoffDetails(const Facts &facts, const Route &route)
{
    return QStringLiteral("<details><summary>Preparation &amp; USB handoff</summary><p><strong>")
           + escaped(facts.modelName) + QStringLiteral("</strong> · ") + escaped(facts.modelId) + QStringLiteral("</p>")
           + handoffBlock(facts, route) + QStringLiteral("</details>\n");
}

// What the kit holds: the plan, the app, the patcher package and the checksum list.
QString inventoryDetails(const Facts &facts, const Route &route)
{
    QString part = QStringLiteral("<details><summary>What’s in this kit &amp; file checks</summary><ul "
                                  "class=\"inventory\">\n<li><h3>Personalized plan</h3><p>")
                   + escaped(facts.planFileName)
                   + QStringLiteral("</p><p class=\"note\">You don’t need to import it into Tessary. Your saved "
                                    "confirmations are in the plan.</p>")
                   + planLinkParagraph(facts.planFileName);
    part +=
        QStringLiteral("</li>\n<li><h3>Tessary.app <span class=\"status\">")
        + (facts.includesTessary
               ? QStringLiteral("Included</span></h3><p>Copy Tessary.app into <b>Applications</b> to use it on a Mac.")
               : QStringLiteral("Not included</span></h3><p>This kit does not contain the Tessary app."))
        + QStringLiteral("</p><p class=\"note\">Use normal Gatekeeper handling. Do not bypass a damaged-app warning "
                         "with Open Anyway. A development build is not a release candidate.</p></li>\n");
    part += patcherItem(facts);
    return part
           + QStringLiteral("\n<li><h3>SHA256SUMS</h3><p>File integrity is a separate check. In Tessary use Verify "
                            "Recovery Kit, or from this folder run <code>shasum -a 256 -c SHA256SUMS</code>.</p><p "
                            "class=\"note\">You usually don’t need to open it. Checksums verify copied bytes, not that "
                            "a USB starts up")
           + (route.openCore ? QStringLiteral(" or an OpenCore configuration suits this Mac") : QString())
           + QStringLiteral(".</p></li></ul></details>\n");
}

QString phoneDetails(const Facts &facts, const Route &route)
{
    return QStringLiteral("<details><summary>Save Plan to Phone &amp; offline access</summary><p>AirDrop <strong>")
           + escaped(facts.planFileName)
           + QStringLiteral("</strong> to your phone. Save it in Files or Downloads and check it opens offline before "
                            "restarting.</p><p><strong>Works offline:</strong> these pages and the files actually "
                            "included above.</p><p><strong>Needs internet:</strong> official links, new downloads, "
                            "Apple firmware checks")
           + (route.openCore ? QStringLiteral(" and some root patches") : QString())
           + QStringLiteral(".</p></details>\n");
}

QString footer(const Facts &facts)
{
    QString part =
        QStringLiteral("\n<p class=\"note\"><strong>This kit is not a backup.</strong> Keep Time Machine or another "
                       "backup you know how to restore.</p>\n<footer>Tessary");
    if (facts.appVersion)
        part += QLatin1Char(' ') + escaped(*facts.appVersion);
    return part + QStringLiteral(" · Saved snapshot · ") + escaped(facts.knowledgeVersion) + QStringLiteral(" · ")
           + formatIsoDate(facts.created)
           + QStringLiteral("<br>Preparation guidance, not installation approval. No live checks.</footer>\n"
                            "</main></body></html>");
}

} // namespace

QString html(const Facts &facts)
{
    return html(facts, InstallationGuide::shared());
}

QString html(const Facts &facts, const InstallationGuide &guide)
{
    const Route route = chooseRoute(facts, guide);
    return documentHead(guide) + heroAndNextStep(facts, route, guide) + routeCautions(facts, route)
           + installSections(route, guide) + handoffDetails(facts, route) + inventoryDetails(facts, route)
           + phoneDetails(facts, route) + rootPatchDetails(route) + footer(facts);
}

std::optional<QString> localPlanLink(const QString &planFileName)
{
    if (planFileName.isEmpty() || planFileName == QLatin1String("START HERE.html"))
        return std::nullopt;
    if (!planFileName.toLower().endsWith(QLatin1String(".html")))
        return std::nullopt;
    for (const QString &forbidden : {QStringLiteral("/"), QStringLiteral("\\"), QStringLiteral(".."),
                                     QStringLiteral("\n"), QStringLiteral("\r")}) {
        if (planFileName.contains(forbidden))
            return std::nullopt;
    }
    QString encoded;
    for (auto it = planFileName.cbegin(); it != planFileName.cend(); ++it) {
        char32_t codePoint = it->unicode();
        if (it->isHighSurrogate() && it + 1 != planFileName.cend() && (it + 1)->isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(*it, *(it + 1));
            ++it;
        } else if (it->isSurrogate()) {
            return std::nullopt; // a lone half of a pair has no UTF-8 form
        }
        if (QChar::isLetterOrNumber(codePoint) || QChar::isMark(codePoint) || codePoint == U'-' || codePoint == U'.'
            || codePoint == U'_') {
            encoded += QString::fromUcs4(&codePoint, 1);
            continue;
        }
        const QByteArray bytes = QString::fromUcs4(&codePoint, 1).toUtf8();
        for (const char byte : bytes)
            encoded += QStringLiteral("%%1").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
    return QStringLiteral("./") + encoded;
}

} // namespace corbelan::RecoveryKitGuide
