#include "system/TextFile.h"

#include "system/AtomicFile.h"
#include "system/FileError.h"
#include "system/Windows1251.h"

#include <QStringDecoder>

namespace sorvane {

QByteArray TextFile::encode(const QString &text)
{
    if (auto bytes = Windows1251::encode(text))
        return *bytes;
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

QString TextFile::decode(const QByteArray &bytes)
{
    if (const auto marked = QStringConverter::encodingForData(bytes)) {
        // The decoder skips the mark itself.
        QStringDecoder decoder(*marked);
        return decoder.decode(bytes);
    }
    // A file written without a mark by another hand (an editor, a setup script) is mostly
    // UTF-8; Windows-1251 text is valid UTF-8 only by rare chance, as its letters stand where
    // UTF-8 wants continuation bytes.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return Windows1251::decode(bytes);
}

void TextFile::write(const QString &path, const QString &text)
{
    AtomicFile::replace(path, encode(text));
}

} // namespace sorvane
