#pragma once

#include <QStringView>

namespace sorvane::filter {

/// UPPER and LOWER of the filter language on a text in place of QString::toUpper() and
/// toLower(), with the same result: those map each character on its own, and all but a few
/// characters map to one UTF-16 unit, so the result is written unit by unit into room the
/// caller has, without a string of its own.
class LetterCase {
public:
    /// Writes the upper-case form of text to out, which has room for twice as many units
    /// ("ß" becomes "SS"), and returns its length; -1, with out unusable, when another
    /// character maps to more than one unit or one is written as a surrogate pair: then
    /// only QString::toUpper() gives the result.
    static qsizetype upper(QStringView text, char16_t *out);
    /// Writes the lower-case form of text to out (room for as many units) and returns its
    /// length; -1 as upper() ("İ" maps to two units).
    static qsizetype lower(QStringView text, char16_t *out);

    /// The lower-case form of a letter of Latin-1 or of the Russian alphabet (from U+00C0
    /// and from U+0400 to U+045F, the signs × and ÷ aside), which is also its folded form,
    /// without a call into Qt's tables; 0 for every other character.
    static char16_t lowerOfDictionaryLetter(char16_t c)
    {
        if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x410 && c <= 0x42F))
            return char16_t(c + 0x20);
        if (c >= 0x400 && c <= 0x40F)
            return char16_t(c + 0x50);
        if ((c >= 0xDF && c <= 0xFF && c != 0xF7) || (c >= 0x430 && c <= 0x45F))
            return c;
        return 0;
    }
};

} // namespace sorvane::filter
