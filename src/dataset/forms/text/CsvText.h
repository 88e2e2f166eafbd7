#pragma once

#include "dataset/forms/text/TextDialect.h"

namespace sorvane::forms::text {

/// Comma-separated text in UTF-8 as RFC 4180 has it: a header line, CR LF line ends, a value
/// in double quotes when it holds a comma, quote or line break, a quote inside doubled.
/// Null and empty text stay apart: an empty unquoted value is null, "" is empty text.
/// Reading also takes a bare LF as a line end.
class CsvText {
public:
    /// What sets this dialect of the text table form apart from the others.
    static const TextDialect &dialect();
};

} // namespace sorvane::forms::text
