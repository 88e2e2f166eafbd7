#pragma once

#include <QString>
#include <QStringView>

namespace sorvane::forms::packet {

/// The characters an XML 1.0 document can carry in an attribute value: everything but the
/// control characters other than tab, line feed and carriage return (those three are
/// written as character references and read back as they were), U+FFFE, U+FFFF and a
/// surrogate without its partner.
class XmlCharacters {
public:
    /// The position of the first character XML cannot carry; -1 when it carries them all.
    static qsizetype firstUnfit(QStringView text);
    /// The character at a position in the form "U+0001", for messages.
    static QString codeAt(QStringView text, qsizetype at);
};

} // namespace sorvane::forms::packet
