#pragma once

#include "dataset/TableData.h"
#include "dataset/forms/text/TextDialect.h"

#include <QByteArray>

namespace sorvane::forms::text {

/// Writes a table as lines of separated values: a header of field names, then one line per
/// live record in id order. TSV and CSV differ only in their dialect.
class TextTableWriter {
public:
    static QByteArray write(const TableData &table, const TextDialect &dialect);
    static void appendHeader(QByteArray &out, const FieldDefs &fields, const TextDialect &dialect);
    static void appendRecord(QByteArray &out, const TableData &table, RecordId id,
                             const TextDialect &dialect);
};

} // namespace sorvane::forms::text
