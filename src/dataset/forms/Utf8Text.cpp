#include "dataset/forms/Utf8Text.h"

#include <cstdint>
#include <cstring>

namespace sorvane::forms {

std::size_t Utf8Text::utf16Length(QByteArrayView bytes)
{
    std::size_t units = 0;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Every lead byte starts one unit; a four-byte sequence needs a surrogate pair.
        units += (b & 0xC0) != 0x80;
        units += b >= 0xF0;
    }
    return units;
}

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// Returns the units written, or -1 with the offset of the bad sequence in badAt. Store =
// false only checks the bytes, so validation needs no buffer. With surrogates kept, a
// three-byte sequence may stand for a lone surrogate, but never for one half of a pair,
// which has its own four-byte form: so each text has exactly one encoding.
template <bool Store>
qsizetype decodeInto(QByteArrayView bytes, char16_t *out, Utf8Text::Surrogates surrogates,
                     qsizetype *badAt = nullptr)
{
    const bool keepSurrogates = surrogates == Utf8Text::Surrogates::Kept;
    bool afterHighSurrogate = false;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    qsizetype written = 0;
    const auto *const begin = p;
    const auto bad = [&] {
        if (badAt)
            *badAt = p - begin;
        return qsizetype(-1);
    };
    while (p < end) {
        const unsigned b = *p;
        if (b < 0x80) {
            // Latin text: eight bytes at a time while they are all ASCII.
            std::uint64_t word;
            while (end - p >= 8 && (std::memcpy(&word, p, 8), (word & kHighBits) == 0)) {
                if constexpr (Store) {
                    for (int i = 0; i < 8; ++i)
                        out[written + i] = char16_t(p[i]);
                }
                written += 8;
                p += 8;
            }
            if (p < end && *p < 0x80) {
                if constexpr (Store)
                    out[written] = char16_t(*p);
                ++written;
                ++p;
            }
            afterHighSurrogate = false;
            continue;
        }
        // The two-byte form, which Cyrillic letters and umlauts take, without the general
        // checks: a lead byte from 0xC2 on is never overlong.
        if (b >= 0xC2 && b < 0xE0 && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            if constexpr (Store)
                out[written] = char16_t(((b & 0x1F) << 6) | (p[1] & 0x3F));
            ++written;
            p += 2;
            afterHighSurrogate = false;
            continue;
        }
        int extra;
        char32_t cp;
        char32_t least;
        if ((b & 0xE0) == 0xC0) {
            extra = 1;
            cp = b & 0x1F;
            least = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            cp = b & 0x0F;
            least = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            cp = b & 0x07;
            least = 0x10000;
        } else {
            return bad();
        }
        if (end - p <= extra)
            return bad();
        for (int i = 1; i <= extra; ++i) {
            const unsigned next = p[i];
            if ((next & 0xC0) != 0x80)
                return bad();
            cp = (cp << 6) | (next & 0x3F);
        }
        const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
        if (cp < least || cp > 0x10FFFF || (surrogate && !keepSurrogates))
            return bad();
        if (surrogate && cp >= 0xDC00 && afterHighSurrogate)
            return bad();
        afterHighSurrogate = surrogate && cp < 0xDC00;
        const bool pair = cp >= 0x10000;
        if constexpr (Store) {
            if (pair) {
                cp -= 0x10000;
                out[written] = char16_t(0xD800 + (cp >> 10));
                out[written + 1] = char16_t(0xDC00 + (cp & 0x3FF));
            } else {
                out[written] = char16_t(cp);
            }
        }
        written += pair ? 2 : 1;
        p += extra + 1;
    }
    return written;
}

} // namespace

qsizetype Utf8Text::decode(QByteArrayView bytes, char16_t *out, Surrogates surrogates)
{
    return decodeInto<true>(bytes, out, surrogates);
}

qsizetype Utf8Text::firstInvalid(QByteArrayView bytes, Surrogates surrogates)
{
    qsizetype badAt = -1;
    decodeInto<false>(bytes, nullptr, surrogates, &badAt);
    return badAt;
}

void Utf8Text::append(QByteArray &out, QStringView text, Surrogates surrogates)
{
    // Room for the worst case (three bytes per unit) first, so that encode() writes through a
    // plain pointer; the array keeps its capacity when cut back to what was written.
    const qsizetype start = out.size();
    out.resize(start + 3 * text.size());
    const char *end = encode(text, out.data() + start, surrogates);
    out.truncate(end - out.constData());
}

std::size_t Utf8Text::utf8Length(QStringView text)
{
    std::size_t bytes = 0;
    const char16_t *p = text.utf16();
    const char16_t *end = p + text.size();
    while (p < end) {
        const char16_t c = *p++;
        if (c < 0x80)
            bytes += 1;
        else if (c < 0x800)
            bytes += 2;
        else if (c >= 0xD800 && c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
            bytes += 4;
            ++p;
        } else { // a lone surrogate, whichever way it is written, takes three bytes too
            bytes += 3;
        }
    }
    return bytes;
}

char *Utf8Text::encode(QStringView text, char *out, Surrogates surrogates)
{
    const char32_t loneSurrogate = surrogates == Surrogates::Kept ? 0 : 0xFFFD;
    const char16_t *p = text.utf16();
    const char16_t *end = p + text.size();
    while (p < end) {
        char32_t cp = *p++;
        if (cp < 0x80) {
            *out++ = char(cp);
            continue;
        }
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            if (cp <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF)
                cp = 0x10000 + ((cp - 0xD800) << 10) + (*p++ - 0xDC00);
            else if (loneSurrogate)
                cp = loneSurrogate;
        }
        // Two units that became four bytes stay within the room made for them.
        out = encodeCodePoint(cp, out);
    }
    return out;
}

} // namespace sorvane::forms
