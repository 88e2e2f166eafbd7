#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace sorvane {

/// The single-byte code page of the Russian texts. Text that does not fit is refused, never
/// replaced by "?", so that callers can choose another encoding for it.
class Windows1251 {
public:
    /// The bytes of text, or nothing when some character has no Windows-1251 byte.
    static std::optional<QByteArray> encode(const QString &text);
    /// Writes the byte of each character to out, which has room for one per unit, up to the
    /// first character that has none; returns how many units were written.
    static qsizetype encodeInto(QStringView text, char *out);
    /// Whether every character of text has a Windows-1251 byte.
    static bool fits(QStringView text);
    static QString decode(const QByteArray &bytes);
};

} // namespace sorvane
