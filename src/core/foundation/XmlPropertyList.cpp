#include "foundation/XmlPropertyList.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QVariantList>
#include <QVariantMap>
#include <QXmlStreamReader>

#include <locale.h>
#include <stdlib.h>
#if __has_include(<xlocale.h>)
#include <xlocale.h>
#endif

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <vector>

namespace corbelan {
namespace {

// Some writers leave control characters in text as they are: XML allows none, libplist reads them.
// They pass the parser as private-use characters and are restored in the text of every value.
constexpr char16_t kControlStandIn = 0xE000;

bool isStoodInControl(char16_t character)
{
    return character > 0 && character < 0x20 && character != u'\t' && character != u'\n' && character != u'\r';
}

bool isStandIn(char16_t character)
{
    return character > kControlStandIn && character < kControlStandIn + 0x20;
}

// In UTF-8 a control character is one byte of its own, and a stand-in the bytes EE 80 81 to EE 80 9F.
bool holdsControl(QByteArrayView bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char byte) { return isStoodInControl(uchar(byte)); });
}

bool holdsStandIn(QByteArrayView bytes)
{
    for (qsizetype at = bytes.indexOf("\xee\x80"); at >= 0 && at + 2 < bytes.size();
         at = bytes.indexOf("\xee\x80", at + 1)) {
        if (isStandIn(char16_t(kControlStandIn + (uchar(bytes[at + 2]) - 0x80))))
            return true;
    }
    return false;
}

void standInForControls(QString &text)
{
    for (QChar &character : text) {
        if (isStoodInControl(character.unicode()))
            character = QChar(char16_t(kControlStandIn + character.unicode()));
    }
}

void restoreControls(QString &text)
{
    for (QChar &character : text) {
        if (isStandIn(character.unicode()))
            character = QChar(char16_t(character.unicode() - kControlStandIn));
    }
}

// libplist skips this white space before a number, a date or data.
const char *skipXmlSpace(const char *text)
{
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n')
        ++text;
    return text;
}

// As libplist reads an integer: one sign, then the digits strtoull takes in the base it recognises
// (0x…, 0…, decimal) up to the first that does not fit, saturating; nothing readable is 0. A
// negative value is signed, a positive one unsigned only above the range of qint64.
QVariant integerValue(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const char *digits = skipXmlSpace(bytes.constData());
    const bool negative = *digits == '-';
    if (*digits == '-' || *digits == '+')
        ++digits;
    const quint64 magnitude = std::strtoull(digits, nullptr, 0);
    if (negative)
        return QVariant::fromValue<qint64>(static_cast<qint64>(0 - magnitude));
    if (magnitude > static_cast<quint64>(std::numeric_limits<qint64>::max()))
        return QVariant::fromValue<quint64>(magnitude);
    return QVariant::fromValue<qint64>(static_cast<qint64>(magnitude));
}

// As libplist reads a real (atof), but always with the C locale's decimal point, whatever locale
// the program runs in.
double realValue(const QString &text)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const QByteArray bytes = text.toUtf8();
    return strtod_l(bytes.constData(), nullptr, cLocale);
}

// Apple writes 2024-05-01T09:30:00Z; libplist also takes the form without the zone letter.
std::optional<QDateTime> dateValue(const QString &text)
{
    QStringView date = QStringView(text).trimmed();
    if (date.endsWith(u'Z'))
        date.chop(1);
    constexpr qsizetype kLength = 19;
    if (date.size() != kLength || date[4] != u'-' || date[7] != u'-' || date[10] != u'T' || date[13] != u':'
        || date[16] != u':')
        return std::nullopt;
    const auto number = [&](qsizetype from, qsizetype length) {
        int value = 0;
        for (const QChar digit : date.mid(from, length)) {
            if (digit < u'0' || digit > u'9')
                return -1;
            value = value * 10 + digit.digitValue();
        }
        return value;
    };
    const int fields[] = {number(0, 4), number(5, 2), number(8, 2), number(11, 2), number(14, 2), number(17, 2)};
    // A field that is not all digits reads as -1, and QDate takes -1 as a year.
    if (std::any_of(std::begin(fields), std::end(fields), [](int field) { return field < 0; }))
        return std::nullopt;
    const QDate day(fields[0], fields[1], fields[2]);
    const QTime time(fields[3], fields[4], fields[5]);
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(day, time, Qt::UTC);
}

// Base64 split over lines and indented, as writers lay it out; anything else in it refuses the list.
std::optional<QByteArray> dataValue(const QString &text)
{
    QByteArray encoded = text.toLatin1();
    encoded.removeIf(
        [](char character) { return character == ' ' || character == '\t' || character == '\r' || character == '\n'; });
    // Qt takes base64 without its padding; libplist would drop the incomplete group.
    if (encoded.size() % 4 != 0)
        return std::nullopt;
    QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(std::move(encoded), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded.decoded);
}

enum class Leaf { Text, Integer, Real, True, False, Date, Data };

std::optional<Leaf> leafNamed(QStringView name)
{
    if (name == u"string" || name == u"key")
        return Leaf::Text;
    if (name == u"integer")
        return Leaf::Integer;
    if (name == u"real")
        return Leaf::Real;
    if (name == u"true")
        return Leaf::True;
    if (name == u"false")
        return Leaf::False;
    if (name == u"date")
        return Leaf::Date;
    if (name == u"data")
        return Leaf::Data;
    return std::nullopt;
}

// The parser reports a carriage return, alone or before a line feed, as a line feed, as XML asks;
// libplist keeps them. `source` is a value's text as the document has it (between its tags) and
// `parsed` what the parser made of it: comments are left out, a reference stands for one
// character, a section's text is taken as it stands. Anything unexpected leaves `parsed` as it is.
QString withCarriageReturns(QStringView source, const QString &parsed)
{
    QString result;
    result.reserve(parsed.size() + source.count(u'\r'));
    qsizetype at = 0;
    bool inSection = false;
    for (qsizetype index = 0; index < source.size();) {
        const QStringView rest = source.mid(index);
        if (inSection && rest.startsWith(u"]]>")) {
            inSection = false;
            index += 3;
            continue;
        }
        if (!inSection && rest.startsWith(u"<![CDATA[")) {
            inSection = true;
            index += 9;
            continue;
        }
        if (!inSection && rest.startsWith(u"<!--")) {
            const qsizetype end = source.indexOf(u"-->", index + 4);
            if (end < 0)
                return parsed;
            index = end + 3;
            continue;
        }
        if (at >= parsed.size())
            return parsed;
        if (!inSection && rest.front() == u'&') {
            const qsizetype end = source.indexOf(u';', index);
            if (end < 0)
                return parsed;
            const qsizetype units = parsed.at(at).isHighSurrogate() ? 2 : 1;
            result += QStringView(parsed).mid(at, units);
            at += units;
            index = end + 1;
            continue;
        }
        result += rest.front();
        ++at;
        ++index;
        if (rest.front() == u'\r' && index < source.size() && source.at(index) == u'\n') {
            result += u'\n';
            ++index;
        }
    }
    return at == parsed.size() ? result : parsed;
}

// A document may begin with white space before its declaration, as libplist reads it; the parser
// allows none there.
qsizetype leadingSpace(const QByteArray &document)
{
    qsizetype at = 0;
    while (at < document.size()
           && (document[at] == ' ' || document[at] == '\t' || document[at] == '\r' || document[at] == '\n'))
        ++at;
    return at;
}

// The parser knows XML 1.0 alone; a list declared 1.1 is read as 1.0, as libplist reads any.
void readVersionOneOneAsOneZero(QString &text)
{
    static const QRegularExpression declaration(QStringLiteral(R"(^<\?xml\s+version\s*=\s*(["'])1\.1\1)"));
    const QRegularExpressionMatch match = declaration.match(text);
    if (match.hasMatch())
        text[match.capturedEnd() - 2] = u'0';
}

// Follows the markup of the bytes handed to the parser, in the same pass, and says how much of a
// piece may be handed over: never more than a short start tag, and never a declaration of
// attributes in the document type. Qt's parser compares each attribute of a tag with every one
// before it, and each default an attribute list declares with the attributes of every tag it
// applies to, so one long tag or list costs time in the square of its length; a property list
// carries no attribute but the plist element's version. The bytes past
// the bound are never handed over, so the parser asks for more, and the list is refused. Quoted
// values, comments, instructions and sections are followed as the parser reads them, so a '>' or
// '<' inside them ends nothing.
class MarkupFollower final
{
public:
    // Longer than any start tag a property-list writer makes.
    static constexpr qsizetype kMaximumTagBytes = 256;

    // How many of these next bytes of the document the parser may be given: all of them, or the
    // bytes before the first that passes a bound (none once one did).
    qsizetype admit(const char *bytes, qsizetype length)
    {
        for (qsizetype at = 0; at < length; ++at) {
            if (m_refused || !follow(bytes[at])) {
                m_refused = true;
                return at;
            }
        }
        return length;
    }

private:
    enum class State {
        Text,
        Opening, // after '<', until the markup is known
        Tag,     // a start tag: bounded
        EndTag,
        Comment,
        Section,     // <![CDATA[ ... ]]>
        Instruction, // <? ... ?>
        DocumentType,
        Subset,      // the document type's internal subset, between '[' and ']'
        Declaration, // <!ELEMENT ...>, <!ENTITY ...> and the like
    };

    // False when the byte passes a bound.
    bool follow(char byte)
    {
        switch (m_state) {
        case State::Text:
            if (byte == '<')
                open(byte);
            return true;
        case State::Opening:
            return opening(byte);
        case State::Tag:
            if (++m_tagBytes > kMaximumTagBytes)
                return false;
            quoted(byte, State::Text);
            return true;
        case State::EndTag:
            if (byte == '>')
                m_state = State::Text;
            return true;
        case State::Comment:
            closeAfterRun(byte, '-', 2);
            return true;
        case State::Section:
            closeAfterRun(byte, ']', 2);
            return true;
        case State::Instruction:
            closeAfterRun(byte, '?', 1);
            return true;
        case State::DocumentType:
            if (m_quote == 0 && byte == '[')
                m_state = State::Subset;
            else
                quoted(byte, State::Text);
            return true;
        case State::Subset:
            if (byte == '<')
                open(byte);
            else if (byte == ']')
                m_state = State::DocumentType;
            return true;
        case State::Declaration:
            quoted(byte, afterMarkup());
            return true;
        }
        return true;
    }

    void open(char byte)
    {
        m_inSubset = m_state == State::Subset;
        m_state = State::Opening;
        m_opener[0] = byte;
        m_openerBytes = 1;
    }

    [[nodiscard]] QByteArrayView opener() const { return {m_opener.data(), m_openerBytes}; }

    // Where a comment, instruction or declaration returns to.
    [[nodiscard]] State afterMarkup() const { return m_inSubset ? State::Subset : State::Text; }

    // The markup is told by its first bytes; `byte` is handed on to the state it opens.
    bool opening(char byte)
    {
        m_opener[m_openerBytes++] = byte;
        static constexpr QByteArrayView outside[] = {"<!--", "<![CDATA[", "<!DOCTYPE"};
        static constexpr QByteArrayView inside[] = {"<!--", "<!ATTLIST"};
        const QByteArrayView opener = this->opener();
        if (opener.size() == 2 && byte != '!') {
            m_run = 0;
            if (byte == '/')
                m_state = State::EndTag;
            else if (byte == '?')
                m_state = State::Instruction;
            else
                return enter(State::Tag, byte);
            return true;
        }
        const auto keywords =
            m_inSubset ? std::span<const QByteArrayView>(inside) : std::span<const QByteArrayView>(outside);
        for (const QByteArrayView keyword : keywords) {
            if (opener == keyword) {
                if (keyword == "<!ATTLIST")
                    return false;
                m_run = 0;
                m_quote = 0;
                m_state = keyword == "<!--"        ? State::Comment
                          : keyword == "<!DOCTYPE" ? State::DocumentType
                                                   : State::Section;
                return true;
            }
            if (keyword.startsWith(opener))
                return true;
        }
        return enter(State::Declaration, byte);
    }

    // Enters `state` with the bytes of the opener before `byte` counted, then follows `byte`.
    bool enter(State state, char byte)
    {
        m_state = state;
        m_quote = 0;
        m_tagBytes = m_openerBytes - 1;
        return follow(byte);
    }

    // A quoted value ends nothing; '>' outside one ends the markup.
    void quoted(char byte, State after)
    {
        if (m_quote != 0) {
            if (byte == m_quote)
                m_quote = 0;
        } else if (byte == '"' || byte == '\'') {
            m_quote = byte;
        } else if (byte == '>') {
            m_state = after;
        }
    }

    // Comments end with "-->", sections with "]]>", instructions with "?>".
    void closeAfterRun(char byte, char run, int needed)
    {
        if (byte == '>' && m_run >= needed) {
            m_state = m_state == State::Section ? State::Text : afterMarkup();
            return;
        }
        m_run = byte == run ? m_run + 1 : 0;
    }

    State m_state = State::Text;
    // The bytes from '<' while the markup is not yet known: at most a keyword's.
    std::array<char, 9> m_opener{};
    qsizetype m_openerBytes = 0;
    qsizetype m_tagBytes = 0;
    int m_run = 0;
    char m_quote = 0;
    bool m_inSubset = false;
    bool m_refused = false;
};

class XmlPropertyListReader final
{
public:
    XmlPropertyListReader(const QByteArray &document, bool controlsStoodIn, const PropertyListLimits &limits)
        : m_document(document)
        , m_fed(leadingSpace(document))
        , m_start(m_fed)
        , m_controlsStoodIn(controlsStoodIn)
        , m_limits(limits)
        , m_keepsSource(document.contains('\r'))
    {
        m_xml.setNamespaceProcessing(false);
    }

    std::optional<QVariant> read();

private:
    struct Container
    {
        bool isDictionary = false;
        QVariantList array;
        QVariantMap dictionary;
        std::optional<QString> key;
    };

    QXmlStreamReader::TokenType readNext();
    bool feed();
    void keepSource(const QString &piece);
    bool startElement();
    bool endContainer();
    std::optional<QVariant> leafValue(Leaf leaf);
    std::optional<QString> leafText(bool isText);
    [[nodiscard]] bool awaitsValue() const;
    bool attach(QVariant value);
    bool spend(quint64 nodes, quint64 textBytes);
    [[nodiscard]] qint64 textLeft() const;

    const QByteArray &m_document;
    qsizetype m_fed = 0;
    const qsizetype m_start;
    // Characters handed to the parser so far: the unit of its offsets.
    qint64 m_fedCharacters = 0;
    bool m_tokenSinceFeed = true;
    QXmlStreamReader m_xml;
    MarkupFollower m_markup;
    const bool m_controlsStoodIn;
    const PropertyListLimits m_limits;
    PropertyListLimits m_spent;
    bool m_insidePlist = false;
    std::vector<Container> m_open;
    std::optional<QVariant> m_root;
    // Where the text of the value being read begins, while one is read.
    std::optional<qint64> m_valueStart;
    // The bytes handed over when it began.
    qsizetype m_valueFed = 0;
    // Whether the last value read was an empty element (<date/>).
    bool m_emptyElement = false;
    // For a document with carriage returns, the text handed over since `m_sourceStart`: the last
    // piece and, while a value is read, every piece after it.
    const bool m_keepsSource;
    QString m_source;
    qint64 m_sourceStart = 0;
};

// The parser is given the document a piece at a time, so that reading stops as soon as a limit is
// passed, however much follows.
QXmlStreamReader::TokenType XmlPropertyListReader::readNext()
{
    for (;;) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token != QXmlStreamReader::Invalid || m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
            m_tokenSinceFeed = true;
            return token;
        }
        if (!feed())
            return token;
    }
}

// libplist takes the bytes as UTF-8 whatever the declaration says, invalid sequences replaced; text
// given to the parser is taken as it stands.
bool XmlPropertyListReader::feed()
{
    constexpr qsizetype kFirstPieceBytes = qsizetype{64} * 1024;
    if (m_fed >= m_document.size())
        return false;
    // The parser scans a comment, instruction or section it has not seen the end of again from its
    // start with each piece: once a whole piece has given no token, the rest follows at once.
    qsizetype piece = m_tokenSinceFeed ? kFirstPieceBytes : m_document.size() - m_fed;
    m_tokenSinceFeed = false;
    if (m_valueStart) {
        // The parser holds a value's text whole before handing it over, and the piece it was given
        // besides: inside a value the pieces double instead, as long as all the value was given
        // before, and what arrives is counted against the text that may still be built before it
        // is read at all.
        const qint64 allowance = textLeft() - (m_fedCharacters - *m_valueStart);
        if (allowance <= 0)
            return false;
        piece = qsizetype(std::min<qint64>(std::max(kFirstPieceBytes, m_fed - m_valueFed), allowance));
    }
    qsizetype end = std::min(m_document.size(), m_fed + piece);
    // Never between the bytes of one character.
    const auto continues = [&](qsizetype at) {
        return at < m_document.size() && (uchar(m_document[at]) & 0xC0) == 0x80;
    };
    for (int step = 0; step < 3 && continues(end) && end - 1 > m_fed; ++step)
        --end;
    while (continues(end))
        ++end;
    const qsizetype admitted = m_markup.admit(m_document.constData() + m_fed, end - m_fed);
    if (admitted == 0)
        return false;
    end = m_fed + admitted;
    QString text = QString::fromUtf8(m_document.constData() + m_fed, end - m_fed);
    if (m_fed == m_start)
        readVersionOneOneAsOneZero(text);
    m_fed = end;
    if (m_controlsStoodIn)
        standInForControls(text);
    if (m_keepsSource)
        keepSource(text);
    m_fedCharacters += text.size();
    m_xml.addData(text);
    return true;
}

void XmlPropertyListReader::keepSource(const QString &piece)
{
    if (m_valueStart) {
        m_source += piece;
        return;
    }
    m_source = piece;
    m_sourceStart = m_fedCharacters;
}

// Reads until the top value is complete and leaves what follows it unread, as libplist does.
std::optional<QVariant> XmlPropertyListReader::read()
{
    while (!m_root) {
        switch (readNext()) {
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            break;
        case QXmlStreamReader::DTD:
            // Entities declared in the document would expand beyond what its size says.
            if (!m_xml.entityDeclarations().isEmpty())
                return std::nullopt;
            break;
        case QXmlStreamReader::Characters:
            if (m_xml.isCDATA() || !m_xml.isWhitespace())
                return std::nullopt;
            break;
        case QXmlStreamReader::StartElement:
            if (!startElement())
                return std::nullopt;
            break;
        case QXmlStreamReader::EndElement:
            if (!endContainer())
                return std::nullopt;
            break;
        default: // a parse error, an undeclared entity, or the end before a value
            return std::nullopt;
        }
    }
    return m_root;
}

bool XmlPropertyListReader::startElement()
{
    const QStringView name = m_xml.qualifiedName();
    // The plist element wraps the document's value and nothing else.
    if (name == u"plist") {
        if (m_insidePlist || !m_open.empty())
            return false;
        m_insidePlist = true;
        return true;
    }
    // Checked before anything is built, so the parser never goes deeper than the limit either.
    if (m_open.size() > static_cast<size_t>(PropertyListLimits::kMaximumDepth) || !spend(1, 0))
        return false;
    if (name == u"dict" || name == u"array") {
        if (!awaitsValue())
            return false;
        m_open.push_back(Container{name == u"dict", {}, {}, std::nullopt});
        return true;
    }
    // libplist reads a key where a value is due as a string.
    if (name == u"key" && !m_open.empty() && m_open.back().isDictionary && !m_open.back().key) {
        std::optional<QString> key = leafText(true);
        m_open.back().key = std::move(key);
        return m_open.back().key.has_value();
    }
    const std::optional<Leaf> leaf = leafNamed(name);
    if (!leaf || !awaitsValue())
        return false;
    std::optional<QVariant> value = leafValue(*leaf);
    return value && attach(std::move(*value));
}

// A leaf's end is read with its text, so what ends here is a container, or the plist element
// before it held a value.
bool XmlPropertyListReader::endContainer()
{
    if (m_open.empty())
        return false;
    Container container = std::move(m_open.back());
    m_open.pop_back();
    if (container.isDictionary)
        return attach(std::move(container.dictionary));
    return attach(std::move(container.array));
}

std::optional<QVariant> XmlPropertyListReader::leafValue(Leaf leaf)
{
    std::optional<QString> text = leafText(leaf == Leaf::Text);
    if (!text)
        return std::nullopt;
    switch (leaf) {
    case Leaf::Text:
        return *text;
    case Leaf::Integer:
        return integerValue(*text);
    case Leaf::Real:
        return realValue(*text);
    case Leaf::True:
    case Leaf::False:
        return leaf == Leaf::True;
    case Leaf::Date:
        // libplist gives <date/> the reference date itself.
        if (m_emptyElement)
            return QDateTime::fromSecsSinceEpoch(kPropertyListReferenceDate, Qt::UTC);
        if (std::optional<QDateTime> date = dateValue(*text))
            return *date;
        return std::nullopt;
    case Leaf::Data:
        if (std::optional<QByteArray> data = dataValue(*text); data && spend(0, quint64(data->size())))
            return *data;
        return std::nullopt;
    }
    return std::nullopt;
}

// The text up to the element's end, comments left out; an element, an instruction or an
// undeclared entity inside a value refuses the list, as in libplist. The text of every value
// counts against the text still allowed while it is read; that of a string or key stays spent.
std::optional<QString> XmlPropertyListReader::leafText(bool isText)
{
    const qint64 start = m_xml.characterOffset();
    m_valueStart = start;
    m_valueFed = m_fed;
    QString text;
    for (;;) {
        switch (readNext()) {
        case QXmlStreamReader::Characters:
            text += m_xml.text();
            break;
        case QXmlStreamReader::Comment:
            break;
        case QXmlStreamReader::EndElement: {
            m_valueStart.reset();
            const qint64 end = m_xml.characterOffset();
            m_emptyElement = end == start;
            if (m_keepsSource && isText && start >= m_sourceStart) {
                const QStringView source = QStringView(m_source).first(end - m_sourceStart);
                const qsizetype from = start - m_sourceStart;
                text = withCarriageReturns(source.sliced(from, source.lastIndexOf(u'<') - from), text);
            }
            if (m_controlsStoodIn)
                restoreControls(text);
            if (quint64(text.size()) > quint64(textLeft()) || (isText && !spend(0, quint64(text.size()))))
                return std::nullopt;
            return text;
        }
        default:
            m_valueStart.reset();
            return std::nullopt;
        }
    }
}

// A dictionary takes a value only after its key.
bool XmlPropertyListReader::awaitsValue() const
{
    return m_open.empty() || !m_open.back().isDictionary || m_open.back().key.has_value();
}

bool XmlPropertyListReader::attach(QVariant value)
{
    if (m_open.empty()) {
        m_root = std::move(value);
        return true;
    }
    Container &parent = m_open.back();
    if (!parent.isDictionary) {
        parent.array.append(std::move(value));
        return true;
    }
    if (!parent.key)
        return false;
    parent.dictionary.insert(*parent.key, std::move(value));
    parent.key.reset();
    return true;
}

bool XmlPropertyListReader::spend(quint64 nodes, quint64 textBytes)
{
    m_spent.nodes += nodes;
    m_spent.textBytes += textBytes;
    return m_spent.nodes <= m_limits.nodes && m_spent.textBytes <= m_limits.textBytes;
}

qint64 XmlPropertyListReader::textLeft() const
{
    return qint64(m_limits.textBytes) - qint64(m_spent.textBytes);
}

} // namespace

std::optional<QVariant> readXmlPropertyList(const QByteArray &bytes, const PropertyListLimits &limits)
{
    // A document that holds a stand-in as well as a control character could not be told apart.
    const bool controls = holdsControl(bytes);
    if (controls && holdsStandIn(bytes))
        return std::nullopt;
    return XmlPropertyListReader(bytes, controls, limits).read();
}

} // namespace corbelan
