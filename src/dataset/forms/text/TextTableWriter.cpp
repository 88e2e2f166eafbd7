/*
 * Writes a table in a dialect. First comes a header line of field names, then one line for each
 * record that is not deleted, in id order. Values are joined by the dialect's separator, a null is
 * written as its nullText, and every line ends in its line end. A UTF-8 byte-order mark is written
 * only when the first name needs one.
 */
#include "dataset/forms/text/TextTableWriter.h"

#include "dataset/forms/ValueText.h"

namespace sorvane::forms::text {

QByteArray TextTableWriter::write(const TableData &table, const TextDialect &dialect)
{
    QByteArray out;
    appendHeader(out, table.fields(), dialect);
    // Deleted ids are skipped, so the lines follow the live records with no gaps.
    for (RecordId id = 0; id < table.idCount(); ++id) {
        if (!table.isDeleted(id))
            appendRecord(out, table, id, dialect);
    }
    return out;
}

void TextTableWriter::appendHeader(QByteArray &out, const FieldDefs &fields,
                                   const TextDialect &dialect)
{
    // A first name that starts with U+FEFF would be taken for a byte-order mark when read
    // again; a real mark in front keeps it.
    if (!fields.isEmpty() && fields[0].name.startsWith(QChar(0xFEFF)))
        out.append("\xEF\xBB\xBF");
    for (qsizetype f = 0; f < fields.size(); ++f) {
        if (f > 0)
            out.append(dialect.separator);
        // Names also pass through appendValue, so CSV quotes them and TSV escapes them just as it
        // does values.
        dialect.appendValue(out, fields[f].name);
    }
    out.append(dialect.lineEnd);
}

void TextTableWriter::appendRecord(QByteArray &out, const TableData &table, RecordId id,
                                   const TextDialect &dialect)
{
    for (int f = 0; f < table.fieldCount(); ++f) {
        if (f > 0)
            out.append(dialect.separator);
        const QString text = ValueText::fieldText(table, id, f);
        // A null QString from fieldText marks null; empty but non-null text still goes through
        // appendValue, and CSV writes it as "".
        if (text.isNull())
            out.append(dialect.nullText);
        else
            dialect.appendValue(out, text);
    }
    out.append(dialect.lineEnd);
}

} // namespace sorvane::forms::text
