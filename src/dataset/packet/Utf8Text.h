#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <cstddef>

namespace sorvane::packet {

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
};

} // namespace sorvane::packet
