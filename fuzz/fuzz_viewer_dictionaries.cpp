// Any files given to the StarDict and dictd readers end in a table or one sorvane::Error.

#include "ViewerFormInput.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool compressed = data[0] & 1;
    QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QByteArray main = takePart(rest);
    const QByteArray index = takePart(rest);
    sorvane::fuzz::readViewerForm(sorvane::forms::FormRegistry::starDict(),
                                  QByteArray("StarDict's dict ifo file\n") + main, index, rest,
                                  compressed);
    sorvane::fuzz::readViewerForm(sorvane::forms::FormRegistry::dictd(), main, QByteArray(), rest,
                                  compressed);
    return 0;
}
