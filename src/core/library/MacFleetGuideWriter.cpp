/*
 * Turns a list of plans into a new folder of HTML pages with a linked index and a checksum list,
 * then reads it all back before returning the folder's path. write() checks the whole input first,
 * creates a randomly named folder and hands it to writeInto(). That has writeFiles() produce the
 * pages and the index, and writes the checksum list last because it needs their digests. The
 * expected digests come from the bytes in memory, so the final pass through the caller's digest
 * function compares the disk with what was meant. Failures travel as exceptions to write(), which
 * removes the new folder and rethrows.
 */
#include "library/MacFleetGuideWriter.h"

#include "foundation/AtomicFile.h"
#include "foundation/Sha256.h"
#include "library/MacLibraryError.h"
#include "library/SavedMacRules.h"

#include <QDir>
#include <QStringList>
#include <QUuid>

namespace corbelan::MacFleetGuideWriter {
namespace {

using Kind = MacLibraryError::Kind;

const QString kFolderPrefix = QStringLiteral("Tessary Field Guides - ");
const QString kGuidesFolder = QStringLiteral("Guides");
const QString kIndexFile = QStringLiteral("OPEN ME.html");
const QString kChecksumFile = QStringLiteral("SHA256SUMS");

const QString kIndexHead = QStringLiteral(
    "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
    "content=\"width=device-width,initial-scale=1\"><title>Tessary Field Guides</title><style>"
    "body{font:16px -apple-system,BlinkMacSystemFont,sans-serif;max-width:740px;margin:5vh auto;padding:22px;"
    "line-height:1.6}a{color:#1465c0}li{margin:10px 0}</style></head><body><h1>Tessary Field Guides</h1>"
    "<p>These plans come from saved model and macOS descriptions. They are not live device scans. Follow the "
    "instructions and verify the exact machine before changing a disk or patching macOS.</p><ol>");
const QString kIndexFooter = QStringLiteral(
    "</ol><p>Tessary does not include or sell OpenCore Legacy Patcher. It remains a free third-party tool. "
    "Installer downloads and reference links require an internet connection unless you previously saved those "
    "tools separately.</p></body></html>");

bool isValidPlan(const MacFleetPlan &plan)
{
    if (!SavedMacRules::isModelIdentifier(plan.modelID))
        return false;
    // Counted in UTF-8 bytes, not characters: 50 two-byte letters make 100 bytes and fail the
    // limit of 99.
    const qsizetype targetBytes = plan.targetName.toUtf8().size();
    if (targetBytes < 1 || targetBytes > kMaximumTargetNameBytes)
        return false;
    const qsizetype pageBytes = plan.html.toUtf8().size();
    return pageBytes >= 1 && pageBytes < kPageByteLimit;
}

void checkInput(const QList<MacFleetPlan> &plans, const QString &destination)
{
    if (plans.isEmpty() || plans.size() > kMaximumPlans)
        throw MacLibraryError(Kind::InvalidEntry);
    // A relative path would depend on the process's current folder.
    if (destination.isEmpty() || !QDir::isAbsolutePath(destination))
        throw MacLibraryError(Kind::InvalidEntry);
    // One bad plan rejects the whole batch, while there is still nothing on disk to clean up.
    for (const MacFleetPlan &plan : plans) {
        if (!isValidPlan(plan))
            throw MacLibraryError(Kind::InvalidEntry);
    }
}

// mkdir() makes a single level and fails when the name is already taken. Success therefore proves
// that the folder is new, which write() relies on before it may delete it with its contents.
void makeFolder(const QString &parent, const QString &name)
{
    if (!QDir(parent).mkdir(name))
        throw FileError(QStringLiteral("Could not create the folder “%1” in %2.").arg(name, parent));
}

// An absent and an empty digest both count as a failure, so an unreadable file cannot pass the
// comparison.
QString digestOf(const FileDigest &digest, const QString &path)
{
    const std::optional<QString> value = digest(path);
    if (!value || value->isEmpty())
        throw MacLibraryError(Kind::Unavailable);
    return *value;
}

struct ListedFile
{
    QString relativePath;
    QString digest;
};

// Writes every file and returns them in checksum-list order, the index first.
QList<ListedFile> writeFiles(const QList<MacFleetPlan> &plans, const QDir &folder)
{
    QList<ListedFile> guides;
    QString index = kIndexHead;
    for (qsizetype position = 0; position < plans.size(); ++position) {
        const MacFleetPlan &plan = plans.at(position);
        // The first plan, for MacBookPro11,1, becomes "1-MacBookPro11-1.html". The position keeps
        // two plans of the same model apart. isValidPlan() has limited the model to letters,
        // digits and commas, so the name holds no path separator and can go into the link
        // unescaped.
        const QString fileName =
            QStringLiteral("%1-%2.html").arg(position + 1).arg(QString(plan.modelID).replace(u',', u'-'));
        const QString relativePath = kGuidesFolder + QLatin1Char('/') + fileName;
        const QString path = folder.filePath(relativePath);
        // The same bytes are written and hashed, so the digest describes the intended page
        // whatever happens on disk.
        const QByteArray bytes = plan.html.toUtf8();
        writeFileAtomically(path, bytes);
        guides.append({relativePath, sha256Hex(bytes)});
        index += QStringLiteral("<li><a href=\"Guides/") + fileName + QStringLiteral("\">") + escapeHTML(plan.name)
                 + QStringLiteral(" · ") + escapeHTML(plan.modelID) + QStringLiteral(" · macOS ")
                 + escapeHTML(plan.targetName) + QStringLiteral("</a></li>");
    }
    index += kIndexFooter;
    const QString indexPath = folder.filePath(kIndexFile);
    const QByteArray indexBytes = index.toUtf8();
    writeFileAtomically(indexPath, indexBytes);
    // The index is written last, once its links are collected, but must lead the checksum list.
    guides.prepend({kIndexFile, sha256Hex(indexBytes)});
    return guides;
}

QString writeInto(const QList<MacFleetPlan> &plans, const QDir &folder, const FileDigest &digest)
{
    makeFolder(folder.path(), kGuidesFolder);
    const QList<ListedFile> files = writeFiles(plans, folder);
    QString checksums;
    // Each line is the digest, two spaces and the path relative to the new folder. The checksum
    // list has no line for itself; its own bytes are compared separately below.
    for (const ListedFile &file : files)
        checksums += file.digest + QStringLiteral("  ") + file.relativePath + QLatin1Char('\n');
    const QByteArray checksumBytes = checksums.toUtf8();
    writeFileAtomically(folder.filePath(kChecksumFile), checksumBytes);
    // Everything is hashed again from disk, the index and the list too, against the bytes meant:
    // a page cut short or changed after it was written must not be handed over as verified.
    if (digestOf(digest, folder.filePath(kChecksumFile)) != sha256Hex(checksumBytes))
        throw MacLibraryError(Kind::Unavailable);
    for (const ListedFile &file : files) {
        if (digestOf(digest, folder.filePath(file.relativePath)) != file.digest)
            throw MacLibraryError(Kind::Unavailable);
    }
    return folder.path();
}

} // namespace

// Only a FileError becomes "no digest"; other exceptions pass through to the caller.
std::optional<QString> fileDigest(const QString &path)
{
    try {
        return sha256HexOfFile(path);
    } catch (const FileError &) {
        return std::nullopt;
    }
}

QString write(const QList<MacFleetPlan> &plans, const QString &destination, const FileDigest &digest)
{
    checkInput(plans, destination);
    // The first eight characters of a UUID are its first group of hexadecimal digits, giving an
    // ending such as "3F2A91C0". If that name is taken, the call fails instead of reusing the
    // folder.
    const QString name = kFolderPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper();
    // Stays outside the try block: when this step fails, the folder is not ours and must not be
    // removed.
    makeFolder(destination, name);
    QDir folder(QDir(destination).filePath(name));
    try {
        return writeInto(plans, folder, digest);
    } catch (...) {
        // Only the folder this call created is removed; a failed removal leaves the error as is.
        folder.removeRecursively();
        throw;
    }
}

QString escapeHTML(const QString &text)
{
    QString escaped = text;
    // Must come first. Replaced last, it would turn the "&lt;" made from "<" into "&amp;lt;".
    escaped.replace(u'&', QStringLiteral("&amp;"));
    escaped.replace(u'<', QStringLiteral("&lt;"));
    escaped.replace(u'>', QStringLiteral("&gt;"));
    escaped.replace(u'"', QStringLiteral("&quot;"));
    escaped.replace(u'\'', QStringLiteral("&#39;"));
    return escaped;
}

} // namespace corbelan::MacFleetGuideWriter
