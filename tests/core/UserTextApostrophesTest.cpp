#include "TestPaths.h"
#include "core/TestPrinters.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

struct Literal
{
    QString place; // "src/…/File.cpp:12"
    QString text;
};

// The string literals with an apostrophe in one source file, line by line, outside comments; raw strings (scripts
// and patterns, not texts) and character literals are passed over, and so are the digit
// separators of numbers ("32'000"). In JavaScript single quotes delimit strings too.
QList<Literal> literalsOf(const QString &path, const QString &place)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString source = QString::fromUtf8(file.readAll());
    const bool script = path.endsWith(QLatin1String(".js"));
    QList<Literal> literals;
    bool inComment = false;
    std::optional<QString> rawEnd;
    int number = 0;
    for (const QStringView line : QStringView(source).split(u'\n')) {
        ++number;
        qsizetype at = 0;
        while (at < line.size()) {
            if (inComment || rawEnd) {
                const QString end = inComment ? QStringLiteral("*/") : *rawEnd;
                const qsizetype found = line.indexOf(end, at);
                if (found < 0)
                    break;
                at = found + end.size();
                inComment = false;
                rawEnd.reset();
                continue;
            }
            const QChar c = line[at];
            const QChar next = at + 1 < line.size() ? line[at + 1] : QChar();
            const QChar previous = at > 0 ? line[at - 1] : QChar();
            if (c == u'/' && next == u'/')
                break;
            if (c == u'/' && next == u'*') {
                inComment = true;
                at += 2;
            } else if (c == u'R' && next == u'"' && !previous.isLetterOrNumber()) {
                const qsizetype open = line.indexOf(u'(', at + 2);
                rawEnd = QLatin1Char(')') + line.mid(at + 2, open - at - 2).toString() + QLatin1Char('"');
                at = open + 1;
            } else if (c == u'"' || (c == u'\'' && !(previous.isLetterOrNumber() && next.isLetterOrNumber()))) {
                qsizetype end = at + 1;
                while (end < line.size() && line[end] != c)
                    end += line[end] == u'\\' ? 2 : 1;
                const QStringView text = line.mid(at + 1, std::min(end, line.size()) - at - 1);
                if ((c == u'"' || script) && text.contains(u'\''))
                    literals.append({place + QLatin1Char(':') + QString::number(number), text.toString()});
                at = end + 1;
            } else {
                ++at;
            }
        }
    }
    return literals;
}

// The fragments of the texts the design stores with straight apostrophes.
QStringList straightTexts()
{
    QFile file(TestPaths::fixturesDir() + QStringLiteral("/texts/straight-apostrophes.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList fragments;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            fragments << line;
    }
    return fragments;
}

// Whether a fragment of `listed` covers position `at` of `text`; each covering one counts as used.
bool coveredAt(const QString &text, qsizetype at, const QStringList &listed, QSet<QString> &used)
{
    bool covered = false;
    for (const QString &fragment : listed) {
        for (qsizetype from = text.indexOf(fragment); from >= 0; from = text.indexOf(fragment, from + 1)) {
            if (from <= at && at < from + fragment.size()) {
                covered = true;
                used.insert(fragment);
            }
        }
    }
    return covered;
}

// User texts write the typographic apostrophe (’); a straight one is kept only in the few texts
// the design quotes that way, listed in tests/fixtures/texts. A contraction or possessive ("isn't",
// "Mac's") in any string literal of the sources and the knowledge package counts; quotes in code
// (date formats such as "HH:mm:ss'Z'", character literals, shell scripts in raw strings) do not.
TEST(UserTexts, WriteTypographicApostrophesSaveTheListedOnes)
{
    static const QRegularExpression straight(QStringLiteral("[A-Za-z]'(s|t|re|ve|ll|d|m)(?![A-Za-z])"));
    const QStringList listed = straightTexts();
    ASSERT_FALSE(listed.isEmpty());
    QSet<QString> used;
    QStringList unlisted;
    const QDir root(TestPaths::fixturesDir() + QStringLiteral("/../.."));
    for (const QString &folder : {QStringLiteral("src"), QStringLiteral("resources/knowledge")}) {
        QDirIterator files(root.filePath(folder),
                           {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.js")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            for (const Literal &literal : literalsOf(path, root.relativeFilePath(path))) {
                QRegularExpressionMatchIterator matches = straight.globalMatch(literal.text);
                while (matches.hasNext()) {
                    if (!coveredAt(literal.text, matches.next().capturedStart() + 1, listed, used))
                        unlisted << literal.place + QStringLiteral(": ") + literal.text;
                }
            }
        }
    }
    unlisted.removeDuplicates();
    EXPECT_TRUE(unlisted.isEmpty()) << "write ’ in:\n" << unlisted.join(QLatin1Char('\n')).toStdString();
    for (const QString &fragment : listed)
        EXPECT_TRUE(used.contains(fragment)) << "listed but no longer in the sources: " << fragment.toStdString();
}

} // namespace
} // namespace corbelan
