/*
 * Stateless helpers that cut tool output into lines, trim it, read whole numbers and look for
 * words.
 */
#include "ToolOutputText.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace corbelan {
namespace {

bool isLineBreak(QChar character)
{
    switch (character.unicode()) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// Takes in other Unicode white space too, such as the no-break space; only line breaks are left
// out.
bool isSpaceOrTab(QChar character)
{
    return character.isSpace() && !isLineBreak(character);
}

bool isAsciiDigit(QChar character)
{
    return character >= u'0' && character <= u'9';
}

} // namespace

QString decodedToolOutput(const QByteArray &output)
{
    return QString::fromUtf8(output);
}

QStringList nonEmptyLines(const QString &text, qsizetype maximumLines)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype length = text.size();
    // The index runs one past the end, so a last line without a break is kept as well: "a\n\nb"
    // gives "a" and "b".
    for (qsizetype index = 0; index <= length && lines.size() < maximumLines; ++index) {
        if (index < length && !isLineBreak(text.at(index)))
            continue;
        if (index > start)
            lines.append(text.mid(start, index - start));
        // CR LF is one break; the LF then starts an empty line that is dropped anyway.
        start = index + 1;
    }
    return lines;
}

QString trimmedSpacesAndTabs(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text.at(begin)))
        ++begin;
    while (end > begin && isSpaceOrTab(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

std::optional<qint64> decimalWholeNumber(const QString &text)
{
    qsizetype index = 0;
    if (index < text.size() && (text.at(index) == u'+' || text.at(index) == u'-'))
        ++index;
    if (index == text.size())
        return std::nullopt;
    // toLongLong() alone would accept surrounding white space, so the characters are checked
    // first; it is left to catch values outside the 64-bit range.
    for (qsizetype digit = index; digit < text.size(); ++digit) {
        if (!isAsciiDigit(text.at(digit)))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

QString leadingCharacters(const QString &text, qsizetype count)
{
    // Counting graphemes keeps a base letter and its combining marks together, where a cut by
    // UTF-16 units could split them.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype taken = 0;
    qsizetype position = 0;
    while (taken < count) {
        const qsizetype next = finder.toNextBoundary();
        // The text ran out before `count` was reached: asking for 5 characters of "abc" returns
        // all of it.
        if (next == -1)
            return text;
        position = next;
        ++taken;
    }
    return text.left(position);
}

bool containsAny(const QString &text, std::initializer_list<const char *> words)
{
    return std::any_of(words.begin(), words.end(),
                       [&text](const char *word) { return text.contains(QLatin1String(word)); });
}

} // namespace corbelan
