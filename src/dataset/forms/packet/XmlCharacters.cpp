/*
 * Finds the first character in a UTF-16 text that an XML attribute cannot carry, and names such a
 * character for messages.
 */
#include "dataset/forms/packet/XmlCharacters.h"

namespace sorvane::forms::packet {

qsizetype XmlCharacters::firstUnfit(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            return i;
        if (c == 0xFFFE || c == 0xFFFF)
            return i;
        if (QChar::isHighSurrogate(c)) {
            // A high surrogate is fit only when a low one follows it directly, and the pair is
            // then stepped over together.
            if (i + 1 == text.size() || !QChar::isLowSurrogate(text[i + 1].unicode()))
                return i;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return i;
        }
    }
    return -1;
}

QString XmlCharacters::codeAt(QStringView text, qsizetype at)
{
    // For example, unit 0xFFFE gives "U+FFFE" and unit 0x1 gives "U+0001".
    return QStringLiteral("U+%1").arg(text[at].unicode(), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace sorvane::forms::packet
