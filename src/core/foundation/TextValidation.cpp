#include "foundation/TextValidation.h"

#include <QHash>
#include <QPair>
#include <QTextBoundaryFinder>

namespace corbelan {

QRegularExpression wholeTextPattern(const QString &pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

bool matchesWhole(const QRegularExpression &pattern, const QString &text)
{
    // \A(?:...)\z rather than the caller's ^...$: Qt's `$` also matches before a final "\n".
    // Compiling costs far more than matching, and the patterns are the program's own few, so each
    // anchored form is compiled once per thread.
    thread_local QHash<QPair<QString, int>, QRegularExpression> anchored;
    constexpr qsizetype kMaximumCached = 256;
    const QPair<QString, int> key(pattern.pattern(), static_cast<int>(pattern.patternOptions()));
    auto found = anchored.constFind(key);
    if (found == anchored.constEnd()) {
        if (anchored.size() >= kMaximumCached)
            anchored.clear();
        found = anchored.insert(
            key, QRegularExpression(QRegularExpression::anchoredPattern(pattern.pattern()), pattern.patternOptions()));
    }
    return found->match(text).hasMatch();
}

qsizetype userPerceivedLength(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

bool containsControlOrFormat(const QString &text)
{
    for (const char32_t codePoint : text.toUcs4()) {
        const auto category = QChar::category(codePoint);
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            return true;
    }
    return false;
}

QString trimmed(const QString &text)
{
    return text.trimmed();
}

QString trimmed(const QString &text, bool (*isBlank)(QChar))
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

std::optional<QString> acceptedText(const std::optional<QString> &text, const QRegularExpression &pattern,
                                    int maxCharacters)
{
    if (!text)
        return std::nullopt;
    const QString value = trimmed(*text);
    if (value.isEmpty() || userPerceivedLength(value) > maxCharacters)
        return std::nullopt;
    if (containsControlOrFormat(value) || !matchesWhole(pattern, value))
        return std::nullopt;
    return value;
}

} // namespace corbelan
