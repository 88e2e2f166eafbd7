#pragma once

#include "dataset/TableData.h"
#include "dataset/forms/text/TextDialect.h"

namespace sorvane::forms::text {

/// Reads a table from text in a dialect: UTF-8 after an optional byte-order mark, a header
/// record of field names, then one record per table row; all fields are text, each as wide
/// as its longest value.
class TextTableReader {
public:
    /// Throws sorvane::Error ("The <name> file cannot be read: line N: …") for the first fault.
    static TableData read(const QByteArray &bytes, const TextDialect &dialect);
};

} // namespace sorvane::forms::text
