/*
 * Decides which values a saved Mac may hold and fits a free name to the label rules. validate()
 * joins the single checks with ranges for the target and the time, and MacLibraryStore applies it
 * to records both read and written. The guide writer and the check-ins use the model and version
 * checks on their own.
 */
#include "library/SavedMacRules.h"

#include "foundation/TextValidation.h"
#include "library/SavedMac.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <cmath>

namespace corbelan::SavedMacRules {
namespace {

const QRegularExpression &modelPattern()
{
    static const QRegularExpression pattern(QStringLiteral("[A-Za-z0-9,]{3,50}"));
    return pattern;
}

const QRegularExpression &versionPattern()
{
    static const QRegularExpression pattern(QStringLiteral("[0-9]{1,2}(\\.[0-9]{1,3}){0,2}"));
    return pattern;
}

} // namespace

bool isModelIdentifier(const QString &text)
{
    return matchesWhole(modelPattern(), text);
}

bool isMacOSVersion(const QString &text)
{
    return matchesWhole(versionPattern(), text);
}

bool isLabel(const QString &text)
{
    const QString stripped = trimmed(text);
    // Outer white space is refused here, not removed; fittedLabel() is what trims.
    if (stripped.isEmpty() || stripped != text)
        return false;
    if (text.toUtf8().size() > kMaximumLabelBytes)
        return false;
    return !containsControlOrFormat(text);
}

QString fittedLabel(const QString &text)
{
    QString label;
    // Walks whole code points, so a character stored as two UTF-16 units is classified as one.
    for (const char32_t codePoint : text.toUcs4()) {
        const auto category = QChar::category(codePoint);
        if (category != QChar::Other_Control && category != QChar::Other_Format)
            label.append(QString::fromUcs4(&codePoint, 1));
    }
    label = trimmed(label);
    if (label.isEmpty())
        return QStringLiteral("Mac");
    if (label.toUtf8().size() <= kMaximumLabelBytes)
        return label;
    const QString ellipsis = QStringLiteral("…");
    // The ellipsis takes three bytes in UTF-8, which come off the limit before cutting.
    const qsizetype room = kMaximumLabelBytes - ellipsis.toUtf8().size();
    // Cut between user-perceived characters, so no accent or emoji is split.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, label);
    qsizetype cut = 0;
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        if (label.left(next).toUtf8().size() > room)
            break;
        cut = next;
    }
    // Trimming again drops a space left at the cut, giving "Mac…" and not "Mac …".
    return trimmed(label.left(cut)) + ellipsis;
}

bool validate(const SavedMac &mac)
{
    if (!isLabel(mac.label) || !isModelIdentifier(mac.modelIdentifier) || !isMacOSVersion(mac.installedOS))
        return false;
    // NaN is neither below 10 nor above 99, so the range alone would let it through.
    if (!std::isfinite(mac.targetMajor) || mac.targetMajor < 10 || mac.targetMajor > 99)
        return false;
    return mac.savedAt.isValid() && mac.savedAt.toMSecsSinceEpoch() > 0;
}

} // namespace corbelan::SavedMacRules
