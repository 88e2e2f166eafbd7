#pragma once

#include "dataset/forms/text/TextDialect.h"

namespace sorvane::forms::text {

/// Tab-separated text in UTF-8: a header line naming the fields, then one line per record.
/// In values a tab, line feed, carriage return and backslash are written \t, \n, \r and
/// \\; a value that is just \N, unescaped, is null. Lines end in a line feed.
class TsvText {
public:
    /// What sets this dialect of the text table form apart from the others.
    static const TextDialect &dialect();
};

} // namespace sorvane::forms::text
