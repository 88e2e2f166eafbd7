/*
 * The TSV dialect. readRecord cuts out one line, splits it at tabs and unescapes each piece into a
 * ValueSink. appendEscaped writes a value with backslash escapes for tab, line feed, carriage
 * return and backslash. kDialect binds these with the tab separator, the LF line end and \N for
 * null.
 */
#include "dataset/forms/text/TsvText.h"

#include "dataset/forms/Utf8Text.h"

#include <QList>

namespace sorvane::forms::text {

namespace {

// escaped := { char | "\" ( "t" | "n" | "r" | "\" ) }
void unescape(QStringView raw, const TextCursor &cursor, QString &out)
{
    out.clear();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c != u'\\') {
            out.append(c);
            continue;
        }
        // A backslash that ends a value gets a null QChar, so the error shows the backslash with
        // nothing after it.
        const QChar next = ++i < raw.size() ? raw[i] : QChar();
        if (next == u't')
            out.append(u'\t');
        else if (next == u'n')
            out.append(u'\n');
        else if (next == u'r')
            out.append(u'\r');
        else if (next == u'\\')
            out.append(u'\\');
        else
            cursor.fail(QStringLiteral("unknown escape \"\\%1\"")
                            .arg(next.isNull() ? QString() : QString(next)));
    }
}

// record := value { TAB value } ( [ CR ] LF | end );
// value := "\N" | escaped, and a header holds only escaped names. A CR anywhere else is a line
// end of another system that would run two records into one: values write it as "\r".
void readRecord(TextCursor &cursor, ValueSink &sink, bool header)
{
    const qsizetype lineEnd = cursor.text.indexOf(u'\n', cursor.pos);
    // Without a further line feed, the record runs to the end of the text.
    const qsizetype end = lineEnd < 0 ? cursor.text.size() : lineEnd;
    QStringView line = cursor.text.sliced(cursor.pos, end - cursor.pos);
    // One CR just before the LF is dropped, so CR LF files read the same as LF ones.
    if (line.endsWith(u'\r'))
        line.chop(1);
    if (line.contains(u'\r'))
        cursor.fail(QStringLiteral("a carriage return without a line feed"));
    QString value;
    // An empty line splits into one empty piece and gives one empty value, not none.
    for (QStringView raw : line.split(u'\t')) {
        // In a header, \N goes on to unescape, which refuses it as an unknown escape.
        if (!header && raw == u"\\N") {
            sink.null();
            continue;
        }
        unescape(raw, cursor, value);
        sink.value(value);
    }
    // The cursor moves past the LF when there is one.
    cursor.pos = lineEnd < 0 ? end : end + 1;
    ++cursor.line;
}

void appendEscaped(QByteArray &out, QStringView text)
{
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Example: a<TAB>b is written as a, then \t, then b; plainFrom moves past each escaped
        // character.
        const char *escape = c == u'\t'   ? "\\t"
                             : c == u'\n' ? "\\n"
                             : c == u'\r' ? "\\r"
                             : c == u'\\' ? "\\\\"
                                          : nullptr;
        if (!escape)
            continue;
        Utf8Text::append(out, text.sliced(plainFrom, i - plainFrom));
        out.append(escape);
        plainFrom = i + 1;
    }
    Utf8Text::append(out, text.sliced(plainFrom));
}

// A value whose text is \N is written as \\N, so it is not read back as null.
const TextDialect kDialect{"TSV", readRecord, '\t', "\n", appendEscaped, "\\N"};

} // namespace

const TextDialect &TsvText::dialect()
{
    return kDialect;
}

} // namespace sorvane::forms::text
