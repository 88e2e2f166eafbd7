#pragma once

#include <QStringView>

namespace sorvane::filter {

/// UPPER and LOWER of the filter language on a text in place of QString::toUpper() and
/// toLower(), with the same result: those map each character on its own, and all but a few
/// characters map to one UTF-16 unit, so the result is written unit by unit into room the
/// caller has, without a string of its own.
class LetterCase {
public:
    /// Writes the upper-case form of text to out (room for text.size() units); false, with
    /// out unusable, when a character maps to more than one unit ("ß" to "SS") or is written
    /// as a surrogate pair: then only QString::toUpper() gives the result.
    static bool upper(QStringView text, char16_t *out);
    /// As upper(), for the lower-case form ("İ" maps to two units).
    static bool lower(QStringView text, char16_t *out);
};

} // namespace sorvane::filter
