/*
 * Drives a dialect's record reader over decoded text. The first record goes to a NameSink as the
 * header, and every later record goes through a RowSink into a TextTableBuilder, which checks each
 * row and builds the table. TextCursor::fail is defined here and throws an Error that carries the
 * prefix and the cursor's current line.
 */
#include "dataset/forms/text/TextTableReader.h"

#include "dataset/forms/text/TextTableBuilder.h"
#include "system/Error.h"

namespace sorvane::forms::text {

namespace {

class NameSink : public ValueSink {
public:
    void value(QStringView text) override { names.append(text.toString()); }
    // An empty name, which the builder refuses with the field's number.
    void null() override { names.append(QString()); }

    QStringList names;
};

class RowSink : public ValueSink {
public:
    explicit RowSink(TextTableBuilder &builder) : m_builder(builder) {}
    void value(QStringView text) override { m_builder.addValue(text); }
    void null() override { m_builder.addNull(); }

private:
    TextTableBuilder &m_builder;
};

} // namespace

void TextCursor::fail(const QString &what) const
{
    throw Error(QStringLiteral("%1line %2: %3").arg(errorPrefix).arg(line).arg(what));
}

// file := [BOM] header { record }
TableData TextTableReader::read(const QByteArray &bytes, const TextDialect &dialect)
{
    const QString prefix =
        QStringLiteral("The %1 file cannot be read: ").arg(QLatin1String(dialect.name));
    const QString text = TextTableBuilder::decodeUtf8(bytes, prefix);
    // An empty text is refused here, because readRecord needs a cursor that is not at the end.
    if (text.isEmpty())
        throw Error(prefix + QStringLiteral("the file is empty"));
    TextCursor cursor{text, 0, 1, prefix};
    NameSink header;
    // With the header flag set, the TSV reader does not take \N as null.
    dialect.readRecord(cursor, header, true);
    TextTableBuilder builder(header.names, prefix);
    RowSink row(builder);
    while (!cursor.atEnd()) {
        // The line is taken before reading, because readRecord moves it past the record and past
        // any quoted line feeds, so a count mismatch names the record's first line.
        const qsizetype line = cursor.line;
        dialect.readRecord(cursor, row, false);
        builder.endRow(line);
    }
    return builder.build();
}

} // namespace sorvane::forms::text
