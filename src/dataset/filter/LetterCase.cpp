#include "dataset/filter/LetterCase.h"

#include <QChar>

namespace sorvane::filter {

namespace {

bool isSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// The characters whose upper-case form is longer than one unit, "ß" aside: "ŉ", "ǰ", two Greek
// letters with dialytika and tonos, the Armenian ligature "և", a few Latin letters with
// marks above U+1E95, most Greek letters with a breathing or iota subscript, and the Latin
// and Armenian ligatures from U+FB00.
bool upperIsLonger(char16_t c)
{
    switch (c) {
    case 0x0149:
    case 0x01F0:
    case 0x0390:
    case 0x03B0:
    case 0x0587:
        return true;
    default:
        return (c >= 0x1E96 && c <= 0x1E9A) || (c >= 0x1F50 && c <= 0x1FFF) ||
               (c >= 0xFB00 && c <= 0xFB17) || isSurrogate(c);
    }
}

// Only "İ" has a lower-case form longer than one unit.
bool lowerIsLonger(char16_t c)
{
    return c == 0x0130 || isSurrogate(c);
}

// The letters of a German-Russian dictionary without a call into Qt's tables: the small
// letters of Latin-1 (but the sign ÷ and "ÿ", whose capital lies elsewhere) and of the
// Russian alphabet, and "ѐ" … "џ"; capitals of both stay.
char16_t upperOfLetter(char16_t c)
{
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x430 && c <= 0x44F))
        return char16_t(c - 0x20);
    if (c >= 0x450 && c <= 0x45F)
        return char16_t(c - 0x50);
    if ((c >= 0xC0 && c <= 0xDE) || (c >= 0x400 && c <= 0x42F))
        return c;
    return char16_t(QChar::toUpper(char32_t(c)));
}

} // namespace

qsizetype LetterCase::upper(QStringView text, char16_t *out)
{
    const char16_t *in = text.utf16();
    qsizetype length = 0;
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        const char16_t c = in[i];
        if (c < 128) {
            out[length++] = (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
        } else if (c == 0xDF) { // the German sharp s, common enough to be written here
            out[length++] = u'S';
            out[length++] = u'S';
        } else if (upperIsLonger(c)) {
            return -1;
        } else {
            out[length++] = upperOfLetter(c);
        }
    }
    return length;
}

qsizetype LetterCase::lower(QStringView text, char16_t *out)
{
    const char16_t *in = text.utf16();
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        const char16_t c = in[i];
        if (c < 128) {
            out[i] = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
            continue;
        }
        if (lowerIsLonger(c))
            return -1;
        const char16_t lower = lowerOfDictionaryLetter(c);
        out[i] = lower ? lower : char16_t(QChar::toLower(char32_t(c)));
    }
    return text.size();
}

} // namespace sorvane::filter
