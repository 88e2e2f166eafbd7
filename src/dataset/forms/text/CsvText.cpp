/*
 * Reads and writes CSV records for the text table form. CsvParser walks a TextCursor one record at
 * a time, with one method per grammar rule, and hands each value or null to a ValueSink;
 * readRecord wraps it as the dialect's record reader. For writing, appendValue quotes a value only
 * when needsQuotes asks for it and doubles each quote inside. kDialect binds the reader, the ','
 * separator, the CR LF line end, the writer and an empty null text, and CsvText::dialect() hands
 * it out.
 */
#include "dataset/forms/text/CsvText.h"

#include "dataset/forms/Utf8Text.h"

namespace sorvane::forms::text {

namespace {

/// Reads the records of a CSV text one by one; each method is one rule of its grammar.
class CsvParser {
public:
    CsvParser(TextCursor &cursor, ValueSink &sink) : m_cursor(cursor), m_sink(sink) {}

    // record := field { "," field } ( linebreak | end );  linebreak := CR LF | LF
    void record()
    {
        // A comma loops back for another field, so a trailing one gives a last null field:
        // "a,\r\n" yields the value a and then null.
        for (;;) {
            field();
            if (m_cursor.atEnd())
                return;
            // quoted() and plain() stop only before a comma, CR or LF, or fail, so this is always
            // one of those three.
            const QChar c = m_cursor.text[m_cursor.pos++];
            if (c == u',')
                continue;
            // CR LF counts as one line end; a bare CR is refused, not taken as a line end.
            if (c == u'\r' && !m_cursor.atEnd() && m_cursor.text[m_cursor.pos] == u'\n')
                ++m_cursor.pos;
            else if (c != u'\n')
                m_cursor.fail(QStringLiteral("a carriage return without a line feed"));
            ++m_cursor.line;
            return;
        }
    }

private:
    // field := quoted | plain
    void field()
    {
        if (!m_cursor.atEnd() && m_cursor.text[m_cursor.pos] == u'"')
            quoted();
        else
            plain();
    }

    // quoted := '"' { char | '""' } '"'
    void quoted()
    {
        QStringView text = m_cursor.text;
        qsizetype &pos = m_cursor.pos;
        ++pos;
        m_value.clear();
        // Example: "a""b" reads a, then a quote followed by a quote (one is skipped and one is
        // kept), then b, then a closing quote, giving a"b.
        for (;;) {
            if (m_cursor.atEnd())
                m_cursor.fail(QStringLiteral("a quoted value is not closed"));
            const QChar c = text[pos++];
            if (c == u'"') {
                if (m_cursor.atEnd() || text[pos] != u'"')
                    break;
                ++pos;
            } else if (c == u'\n') {
                // A line feed inside quotes belongs to the value but still counts a line, so later
                // errors name the right line.
                ++m_cursor.line;
            }
            m_value.append(c);
        }
        // Only a comma, a line break or the end may follow a closing quote, so "a"b fails.
        if (!m_cursor.atEnd() && text[pos] != u',' && text[pos] != u'\r' && text[pos] != u'\n')
            m_cursor.fail(QStringLiteral("text follows a closing quote"));
        // Even "" reaches the sink as empty text and not null; that is how empty text and null
        // stay apart.
        m_sink.value(m_value);
    }

    // plain := { char but ',' '"' CR LF }; empty, it is null
    void plain()
    {
        const qsizetype start = m_cursor.pos;
        while (!m_cursor.atEnd()) {
            const QChar c = m_cursor.text[m_cursor.pos];
            if (c == u',' || c == u'\r' || c == u'\n')
                break;
            if (c == u'"')
                m_cursor.fail(QStringLiteral("a quote inside an unquoted value"));
            ++m_cursor.pos;
        }
        // Nothing between separators is null. The value is otherwise a slice of the cursor's text
        // and is not gathered into m_value.
        if (m_cursor.pos == start)
            m_sink.null();
        else
            m_sink.value(m_cursor.text.sliced(start, m_cursor.pos - start));
    }

    TextCursor &m_cursor;
    ValueSink &m_sink;
    QString m_value;
};

// The header flag is ignored: an empty header name arrives as null, and the reader's NameSink
// makes it an empty name, which the builder refuses.
void readRecord(TextCursor &cursor, ValueSink &sink, bool)
{
    CsvParser(cursor, sink).record();
}

bool needsQuotes(QStringView text)
{
    // Empty text is quoted so that it is written as "" and is not read back as null.
    if (text.isEmpty())
        return true;
    for (const QChar c : text) {
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    }
    return false;
}

void appendValue(QByteArray &out, QStringView text)
{
    if (!needsQuotes(text)) {
        Utf8Text::append(out, text);
        return;
    }
    out.append('"');
    qsizetype from = 0;
    // Example: for a"b, the first quote is at 1, so a" and an extra quote are appended and from
    // becomes 2; no quote follows, so b and the closing quote end it as "a""b".
    for (qsizetype quote = text.indexOf(u'"'); quote >= 0; quote = text.indexOf(u'"', from)) {
        Utf8Text::append(out, text.sliced(from, quote + 1 - from));
        out.append('"');
        from = quote + 1;
    }
    Utf8Text::append(out, text.sliced(from));
    out.append('"');
}

// Null is written as nothing at all, the empty unquoted field that plain() reads back as null.
const TextDialect kDialect{"CSV", readRecord, ',', "\r\n", appendValue, ""};

} // namespace

const TextDialect &CsvText::dialect()
{
    return kDialect;
}

} // namespace sorvane::forms::text
