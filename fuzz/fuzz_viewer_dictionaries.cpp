// Any files given to the StarDict and dictd readers end in a table or one sorvane::Error.

#include "dataset/forms/FormRegistry.h"
#include "system/Error.h"

#include <cstddef>
#include <cstdint>

namespace {

// The input as the main file and the files beside it: two length bytes before each of the
// first two parts, the rest the articles, so the fuzzer shapes each file on its own.
QByteArray takePart(QByteArray &rest)
{
    if (rest.size() < 2)
        return std::exchange(rest, QByteArray());
    const qsizetype length =
        std::min<qsizetype>(uchar(rest[0]) | uchar(rest[1]) << 8, rest.size() - 2);
    const QByteArray part = rest.sliced(2, length);
    rest = rest.sliced(2 + length);
    return part;
}

void readAs(QStringView formName, const QByteArray &main, const QByteArray &index,
            const QByteArray &articles, bool compressed)
{
    const sorvane::forms::FileForm &form = sorvane::forms::FormRegistry::byName(formName);
    const auto siblings = [&](const QString &suffix, bool required) {
        if (suffix == u".idx")
            return index;
        if (suffix == (compressed ? u".dict.dz" : u".dict"))
            return articles;
        if (required)
            throw sorvane::Error(QStringLiteral("Cannot open file"));
        return QByteArray();
    };
    try {
        form.read(main, siblings);
    } catch (const sorvane::Error &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool compressed = data[0] & 1;
    QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QByteArray main = takePart(rest);
    const QByteArray index = takePart(rest);
    readAs(u"stardict", QByteArray("StarDict's dict ifo file\n") + main, index, rest, compressed);
    readAs(u"dictd", main, QByteArray(), rest, compressed);
    return 0;
}
