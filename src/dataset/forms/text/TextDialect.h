#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace sorvane::forms::text {

/// Where a dialect's record reader puts the values of one record.
class ValueSink {
public:
    virtual ~ValueSink() = default;
    virtual void value(QStringView text) = 0;
    virtual void null() = 0;
};

/// The text of a table being read record by record: the reading position, the line it is on
/// (1 for the first) and the prefix of every error about it.
struct TextCursor {
    QStringView text;
    qsizetype pos = 0;
    qsizetype line = 1;
    QString errorPrefix;

    bool atEnd() const { return pos == text.size(); }
    [[noreturn]] void fail(const QString &what) const;
};

/// What tells the text forms of a table apart: the form's name in messages, how a record is
/// read, the separator between values, the line end, how a value is written and how null is
/// written.
struct TextDialect {
    const char *name;
    /// Reads one record from the cursor, which is not at the end, and moves past its line
    /// end; a header record holds field names, which are never null. Throws through
    /// TextCursor::fail().
    void (*readRecord)(TextCursor &cursor, ValueSink &sink, bool header);
    char separator;
    const char *lineEnd;
    void (*appendValue)(QByteArray &out, QStringView text);
    const char *nullText;
};

} // namespace sorvane::forms::text
