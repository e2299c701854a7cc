/*
 * Derives the state of an installer-USB run from its whole log text. progress starts from a blank
 * state on each call and replays the lines in order, so callers pass the log from its beginning,
 * not just the newest part. announcedPhase moves the phase on, and lastPercent supplies the figure
 * that belongs to it.
 */
#include "media/InstallerUSBParser.h"

#include <QStringList>

namespace corbelan {

namespace {

// The phase a line announces, or nothing for a line that announces none.
std::optional<InstallerUSBPhase> announcedPhase(const QString &lower)
{
    // The patterns are lower case, so the caller must lower the line first.
    if (lower.startsWith(u"preparing the selected physical usb"))
        return InstallerUSBPhase::Formatting;
    if (lower.startsWith(u"guid preparation complete"))
        return InstallerUSBPhase::Preparing;
    if (lower.startsWith(u"erasing disk"))
        return InstallerUSBPhase::Erasing;
    if (lower.contains(u"copying to disk") || lower.startsWith(u"copying installer files")
        || lower.startsWith(u"copying the macos"))
        return InstallerUSBPhase::Copying;
    if (lower.startsWith(u"making disk bootable") || lower.startsWith(u"copying boot files"))
        return InstallerUSBPhase::Finishing;
    return std::nullopt;
}

} // namespace

std::optional<InstallerUSBPhase> installerUSBPhaseFromRaw(int raw)
{
    if (raw < int(InstallerUSBPhase::Preparing) || raw > int(InstallerUSBPhase::Done))
        return std::nullopt;
    return InstallerUSBPhase(raw);
}

InstallerUSBProgress InstallerUSBParser::progress(const QString &log)
{
    QString text = log;
    // A progress display redrawn with carriage returns becomes separate lines; the empty ones this
    // makes of "\r\n" are skipped.
    text.replace(u'\r', u'\n');
    InstallerUSBProgress progress;
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QString lower = line.toLower();
        if (lower.contains(u"install media now available")) {
            progress.finished = true;
            progress.phase = InstallerUSBPhase::Done;
            progress.percent.reset();
            const qsizetype first = line.indexOf(u'"');
            const qsizetype last = line.lastIndexOf(u'"');
            // Two separate quotes are needed; the text between the outermost ones is the path,
            // with its case kept.
            if (first >= 0 && last > first)
                progress.mountedAt = line.mid(first + 1, last - first - 1);
            continue;
        }
        if (const std::optional<InstallerUSBPhase> phase = announcedPhase(lower)) {
            // A new phase drops the old percentage, but a repeated announcement keeps it.
            if (*phase != progress.phase)
                progress.percent.reset();
            progress.phase = *phase;
            progress.reportedPhases.insert(*phase);
        }
        const std::optional<int> percent = lastPercent(line);
        // Percentages count only while a phase with measurable work is running.
        if (percent && progress.phase != InstallerUSBPhase::Preparing && progress.phase != InstallerUSBPhase::Done)
            progress.percent = percent;
    }
    return progress;
}

std::optional<int> InstallerUSBParser::lastPercent(const QString &line)
{
    std::optional<int> candidate;
    QString digits;
    for (const QChar character : line) {
        if (character.isDigit()) {
            digits.append(character);
            continue;
        }
        // "0%... 10%... 100%" gives 100. A value such as 150%, or one too long for an int, leaves
        // the earlier candidate in place.
        if (character == u'%' && !digits.isEmpty()) {
            bool ok = false;
            const int value = digits.toInt(&ok);
            if (ok && value >= 0 && value <= 100)
                candidate = value;
        }
        digits.clear();
    }
    return candidate;
}

} // namespace corbelan
