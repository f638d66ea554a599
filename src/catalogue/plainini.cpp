#include "plainini.h"

#include <QHash>
#include <QIODevice>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTextCodec>
#include <QVariant>

// The rules below are QSettings' INI rules as Qt 5.15 applies them, step for
// step, so that a configuration reads the same as it always did; only the
// decoding of "@Variant" and "@DateTime" values is left out.

namespace {
// QSettings' INI keys and section names ignore letter case on Windows only.
#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kKeyCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kKeyCase = Qt::CaseSensitive;
#endif

// The form in which two keys or section names are the same one.
QString keyIdentity(const QString &key)
{
    return kKeyCase == Qt::CaseInsensitive ? key.toLower() : key;
}

bool isSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

bool isSpecial(char ch)
{
    return ch == '\n' || ch == '\r' || ch == '"' || ch == ';' || ch == '=' || ch == '\\';
}

struct Line
{
    int start = 0;
    int length = 0;
    int equals = -1; // the first '=' outside double quotes, or -1
};

// One logical line from `pos` on: a line break inside double quotes or after a
// backslash continues it, a ';' outside quotes ends it, and comment lines and
// blank lines before it are skipped. False at the end of the text.
bool nextLine(const QByteArray &text, int &pos, Line &line)
{
    const int size = text.size();
    bool inQuotes = false;
    line.equals = -1;
    line.start = pos;
    while (line.start < size && isSpace(text.at(line.start)))
        ++line.start;

    int i = line.start;
    while (i < size) {
        const char ch = text.at(i++);
        if (!isSpecial(ch))
            continue;
        if (ch == '=') {
            if (!inQuotes && line.equals == -1)
                line.equals = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == line.start + 1) {
                ++line.start;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (ch == '\\') {
            if (i < size) {
                const char escaped = text.at(i++);
                if (i < size) {
                    const char next = text.at(i);
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else if (i == line.start + 1) { // ';' opening a comment line
            while (i < size && text.at(i) != '\n' && text.at(i) != '\r')
                ++i;
            while (i < size && isSpace(text.at(i)))
                ++i;
            line.start = i;
        } else if (!inQuotes) { // ';' ending the line
            --i;
            break;
        }
    }
    pos = i;
    line.length = i - line.start;
    return line.length > 0;
}

// A key or section name: a backslash is a '/', "%XX" and "%UXXXX" are the
// code points they give in hexadecimal, every other byte is Latin-1.
QString unescapedKey(const QByteArray &text, int from, int to)
{
    QString result;
    int i = from;
    while (i < to) {
        const char ch = text.at(i);
        if (ch == '\\') {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        if (ch != '%' || i == to - 1) {
            result += QLatin1Char(ch);
            ++i;
            continue;
        }
        int firstDigit = i + 1;
        int digits = 2;
        if (text.at(i + 1) == 'U') {
            ++firstDigit;
            digits = 4;
        }
        bool ok = false;
        const int code = firstDigit + digits > to ? 0 : text.mid(firstDigit, digits).toInt(&ok, 16);
        if (!ok) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        result += QChar(code);
        i = firstDigit + digits;
    }
    return result;
}

int hexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

bool isOctalDigit(char ch)
{
    return ch >= '0' && ch <= '7';
}

void chopTrailingSpaces(QString &text, int limit)
{
    int n = text.size();
    while (n > limit && (text.at(n - 1) == QLatin1Char(' ') || text.at(n - 1) == QLatin1Char('\t')))
        --n;
    text.truncate(n);
}

// QSettings' geometry forms, "@Rect(x y w h)" and the like: a value that
// starts with `prefix`, ends with ')' and holds `arguments` arguments.
struct GeometryForm
{
    const char *prefix;
    int arguments;
};

const GeometryForm kGeometryForms[] = {{"@Rect(", 4}, {"@Size(", 2}, {"@Point(", 2}};

// The arguments QSettings counts in a geometry form: one per space and one
// per ')' after the opening parenthesis at `open`.
int geometryArguments(const QString &text, int open)
{
    int count = 0;
    for (int i = open + 1; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char(')'))
            ++count;
    }
    return count;
}

// The text QSettings gives for a value it reads by its "@" rules. Only
// "@Variant(...)" and "@DateTime(...)", which it decodes through its binary
// stream, stay as they are. A byte array reads as text through UTF-8, up to
// its first zero byte; an invalid value and a geometry read as empty text.
QString atFormText(const QString &text)
{
    if (!text.startsWith(QLatin1Char('@')))
        return text;
    if (text.endsWith(QLatin1Char(')'))) {
        if (text.startsWith(QLatin1String("@ByteArray(")))
            return QString::fromUtf8(text.midRef(11, text.size() - 12).toLatin1().constData());
        if (text.startsWith(QLatin1String("@String(")))
            return text.mid(8, text.size() - 9);
        if (text.startsWith(QLatin1String("@Variant(")) || text.startsWith(QLatin1String("@DateTime(")))
            return text;
        for (const GeometryForm &form : kGeometryForms) {
            const QLatin1String prefix(form.prefix);
            if (text.startsWith(prefix))
                return geometryArguments(text, prefix.size() - 1) == form.arguments ? QString() : text;
        }
        if (text == QLatin1String("@Invalid()"))
            return QString();
    }
    if (text.startsWith(QLatin1String("@@")))
        return text.mid(1);
    return text;
}

// A value between `from` and `to`: double quotes keep spaces and commas,
// backslash escapes as in C (\x.. hexadecimal and \ooo octal of any length),
// spaces and tabs trimmed outside quotes, and a comma outside quotes makes a
// list. A backslash or numeric escape that ends the value leaves trailing
// spaces in place, as QSettings does.
class ValueReader
{
public:
    ValueReader(const QByteArray &text, int from, int to, QTextCodec *codec)
        : m_text(text), m_i(from), m_to(to), m_codec(codec)
    {
    }

    QVariant read()
    {
        State state = State::SkipSpaces;
        while (state != State::End) {
            switch (state) {
            case State::SkipSpaces:
                while (m_i < m_to && (m_text.at(m_i) == ' ' || m_text.at(m_i) == '\t'))
                    ++m_i;
                state = State::Normal;
                break;
            case State::Normal:
                state = readPlain();
                break;
            case State::Numeric:
                state = readNumericEscape();
                break;
            case State::End:
                break;
            }
        }
        if (!m_isList)
            return atFormText(m_current);
        m_list.append(m_current);
        for (QString &item : m_list)
            item = atFormText(item);
        return m_list;
    }

private:
    enum class State { SkipSpaces, Normal, Numeric, End };

    State readPlain()
    {
        int chopLimit = m_current.size();
        while (m_i < m_to) {
            const char ch = m_text.at(m_i);
            if (ch == '\\') {
                ++m_i;
                if (m_i >= m_to)
                    return State::End;
                const char escaped = m_text.at(m_i++);
                const char simple = simpleEscape(escaped);
                if (simple) {
                    m_current += QLatin1Char(simple);
                    chopLimit = m_current.size();
                    continue;
                }
                if (escaped == 'x') {
                    if (m_i >= m_to)
                        return State::End;
                    if (hexDigit(m_text.at(m_i)) >= 0) {
                        m_escapeBase = 16;
                        m_escapeValue = 0;
                        return State::Numeric;
                    }
                } else if (isOctalDigit(escaped)) {
                    m_escapeBase = 8;
                    m_escapeValue = char16_t(escaped - '0');
                    return State::Numeric;
                } else if ((escaped == '\n' || escaped == '\r') && m_i < m_to) {
                    const char next = m_text.at(m_i);
                    if ((next == '\n' || next == '\r') && next != escaped)
                        ++m_i;
                }
                // Any other escaped character is dropped.
                chopLimit = m_current.size();
            } else if (ch == '"') {
                ++m_i;
                m_currentQuoted = true;
                m_inQuotes = !m_inQuotes;
                if (!m_inQuotes)
                    return State::SkipSpaces;
            } else if (ch == ',' && !m_inQuotes) {
                if (!m_currentQuoted)
                    chopTrailingSpaces(m_current, chopLimit);
                m_isList = true;
                m_list.append(m_current);
                m_current.clear();
                m_currentQuoted = false;
                ++m_i;
                return State::SkipSpaces;
            } else {
                int end = m_i + 1;
                while (end < m_to && m_text.at(end) != '\\' && m_text.at(end) != '"' && m_text.at(end) != ',')
                    ++end;
                const char *run = m_text.constData() + m_i;
                m_current += m_codec ? m_codec->toUnicode(run, end - m_i) : QString::fromLatin1(run, end - m_i);
                m_i = end;
            }
        }
        if (!m_currentQuoted)
            chopTrailingSpaces(m_current, chopLimit);
        return State::End;
    }

    // The digits after "\x" or "\<octal digit>", as many as follow; the value
    // wraps at 16 bits.
    State readNumericEscape()
    {
        while (m_i < m_to) {
            const char ch = m_text.at(m_i);
            const int digit = m_escapeBase == 16 ? hexDigit(ch) : (isOctalDigit(ch) ? ch - '0' : -1);
            if (digit < 0) {
                m_current += QChar(m_escapeValue);
                return State::Normal;
            }
            m_escapeValue = char16_t(m_escapeValue * m_escapeBase + digit);
            ++m_i;
        }
        m_current += QChar(m_escapeValue);
        return State::End;
    }

    static char simpleEscape(char ch)
    {
        switch (ch) {
        case 'a': return '\a';
        case 'b': return '\b';
        case 'f': return '\f';
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        case 'v': return '\v';
        case '"': return '"';
        case '?': return '?';
        case '\'': return '\'';
        case '\\': return '\\';
        default: return 0;
        }
    }

    const QByteArray &m_text;
    int m_i;
    const int m_to;
    QTextCodec *const m_codec;
    QString m_current;
    QStringList m_list;
    bool m_isList = false;
    bool m_inQuotes = false;
    bool m_currentQuoted = false;
    int m_escapeBase = 16;
    char16_t m_escapeValue = 0;
};

// The values read so far. A key given again, on Windows in any letter case,
// replaces the value and keeps its first spelling, as QSettings does.
class Values
{
public:
    void insert(const QString &key, const QVariant &value)
    {
        const QString identity = keyIdentity(key);
        auto spelling = m_spellings.constFind(identity);
        if (spelling == m_spellings.cend())
            spelling = m_spellings.insert(identity, key);
        m_map.insert(spelling.value(), value);
    }

    const QSettings::SettingsMap &map() const { return m_map; }

private:
    QSettings::SettingsMap m_map;
    QHash<QString, QString> m_spellings;
};

// A section's first spelling and all its lines.
struct Section
{
    QString prefix;
    QByteArray lines;
};

// The keys and values of one section's lines; lines without '=' are ignored.
void readSection(const QString &section, const QByteArray &text, QTextCodec *codec, Values &values)
{
    int pos = 0;
    Line line;
    while (nextLine(text, pos, line)) {
        if (line.equals == -1)
            continue;
        int keyEnd = line.equals;
        while (keyEnd > line.start && (text.at(keyEnd - 1) == ' ' || text.at(keyEnd - 1) == '\t'))
            --keyEnd;
        const QString key = section + unescapedKey(text, line.start, keyEnd);
        values.insert(key, ValueReader(text, line.equals + 1, line.start + line.length, codec).read());
    }
}

// The key prefix of a section header line: "[General]" in any letter case is
// the top level, "[%General]" the group "General". The name ends at the line's
// first ']', or with the line where it has none; the search stays within the
// line, so that headers without ']' never make the reading quadratic.
QString sectionPrefix(const QByteArray &text, const Line &line)
{
    const QByteArray header = QByteArray::fromRawData(text.constData() + line.start, line.length);
    const int close = header.indexOf(']');
    const QByteArray name = header.mid(1, close == -1 ? -1 : close - 1).trimmed();
    if (name.compare("general", Qt::CaseInsensitive) == 0)
        return QString();
    if (name.compare("%general", Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(name.mid(1)) + QLatin1Char('/');
    return unescapedKey(name, 0, name.size()) + QLatin1Char('/');
}

bool readDevice(QIODevice &device, QSettings::SettingsMap &map)
{
    map = readPlainIni(device.readAll());
    return true;
}

bool refuseWrite(QIODevice &, const QSettings::SettingsMap &)
{
    return false;
}
} // namespace

QSettings::SettingsMap readPlainIni(const QByteArray &text)
{
    QTextCodec *codec = nullptr;
    int pos = 0;
    if (text.startsWith("\xef\xbb\xbf")) {
        codec = QTextCodec::codecForName("UTF-8");
        pos = 3;
    }

    // The lines of each section, gathered under its prefix and read in the
    // order of the prefixes, on Windows of their lower-case forms. Like
    // QSettings, the first chunk starts at the very first byte, a byte-order
    // mark included.
    QMap<QString, Section> sections;
    QString prefix;
    int chunkStart = 0;
    Line line;
    const auto flushChunk = [&](int end) {
        const QString identity = keyIdentity(prefix);
        auto section = sections.find(identity);
        if (section == sections.end())
            section = sections.insert(identity, Section{prefix, QByteArray()});
        QByteArray &lines = section->lines;
        if (!lines.isEmpty())
            lines.append('\n');
        lines += text.mid(chunkStart, end - chunkStart);
    };
    while (nextLine(text, pos, line)) {
        if (text.at(line.start) != '[')
            continue;
        flushChunk(line.start);
        prefix = sectionPrefix(text, line);
        chunkStart = pos;
    }
    flushChunk(text.size());

    Values values;
    for (const Section &section : qAsConst(sections))
        readSection(section.prefix, section.lines, codec, values);
    return values.map();
}

QSettings::Format plainIniFormat()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("ini"), readDevice, refuseWrite, kKeyCase);
    return format;
}
