#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <cstddef>

namespace sorvane::forms {

/// Strict UTF-8 for the packet readers and writers: decoding refuses overlong forms,
/// surrogates and code points beyond U+10FFFF instead of replacing them, so a damaged text
/// is noticed rather than silently changed.
///
/// Text in memory is UTF-16 and may hold a lone surrogate, which no UTF-8 can carry. Where
/// a form must keep any text as it is (the binary packet), surrogates are Kept: a lone one
/// is written as the three bytes its code point gives, as if it were a character, while a
/// pair is still one four-byte character (the generalised UTF-8 known as WTF-8).
class Utf8Text {
public:
    enum class Surrogates {
        Refused, ///< a lone surrogate is not UTF-8; writing replaces it with U+FFFD
        Kept,    ///< a lone surrogate is read and written as itself
    };

    /// The number of UTF-16 units that decode() writes for valid bytes (an upper bound for
    /// invalid ones): what a reader reserves before decoding.
    static std::size_t utf16Length(QByteArrayView bytes);

    /// Decodes into out, which has room for utf16Length(bytes) units; returns the units
    /// written, or -1 when the bytes are not valid UTF-8.
    static qsizetype decode(QByteArrayView bytes, char16_t *out,
                            Surrogates surrogates = Surrogates::Refused);

    static bool isValid(QByteArrayView bytes, Surrogates surrogates = Surrogates::Refused)
    {
        return firstInvalid(bytes, surrogates) < 0;
    }
    /// The offset of the first byte that is not valid UTF-8; -1 when all are.
    static qsizetype firstInvalid(QByteArrayView bytes,
                                  Surrogates surrogates = Surrogates::Refused);

    /// Appends the text as UTF-8; a lone surrogate becomes U+FFFD unless surrogates are Kept.
    static void append(QByteArray &out, QStringView text,
                       Surrogates surrogates = Surrogates::Refused);
    /// The number of bytes encode() writes for the text.
    static std::size_t utf8Length(QStringView text);
    /// Writes the text as append() does to out, which has room for three bytes per unit;
    /// returns the end of what was written.
    static char *encode(QStringView text, char *out, Surrogates surrogates = Surrogates::Refused);
    /// Writes one character (a surrogate pair already joined) of at most four bytes.
    static char *encodeCodePoint(char32_t cp, char *out)
    {
        auto *o = reinterpret_cast<unsigned char *>(out);
        if (cp < 0x80) {
            *o++ = static_cast<unsigned char>(cp);
            return reinterpret_cast<char *>(o);
        }
        if (cp < 0x800) {
            *o++ = static_cast<unsigned char>(0xC0 | (cp >> 6));
        } else if (cp < 0x10000) {
            *o++ = static_cast<unsigned char>(0xE0 | (cp >> 12));
            *o++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        } else {
            *o++ = static_cast<unsigned char>(0xF0 | (cp >> 18));
            *o++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        }
        *o++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return reinterpret_cast<char *>(o);
    }
};

} // namespace sorvane::forms
