// Any bytes on the tool's standard input, through a pipe or from a file, end in a table or one
// sorvane::Error, read by the same readers and under the same ceiling as a file named by its
// path.

#include "dataset/forms/FormRegistry.h"
#include "system/Error.h"
#include "tools/ToolFiles.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The bytes as standard input: a pipe holds as much as the fuzzer gives at a time, a file of
// memory stands for a redirected file.
bool becomeStandardInput(const QByteArray &bytes, bool file)
{
    int fds[2] = {-1, -1};
    if (file || bytes.size() > 65536) {
        fds[0] = ::memfd_create("standard-input", MFD_CLOEXEC);
        fds[1] = ::dup(fds[0]);
    } else if (::pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    const bool written =
        ::write(fds[1], bytes.constData(), std::size_t(bytes.size())) == ssize_t(bytes.size());
    ::close(fds[1]);
    // A file is read from its start; a pipe cannot seek.
    const bool rewound = ::lseek(fds[0], 0, SEEK_SET) == 0 || errno == ESPIPE;
    const bool moved = written && rewound && ::dup2(fds[0], STDIN_FILENO) == STDIN_FILENO;
    ::close(fds[0]);
    return moved;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using sorvane::tools::ToolFiles;
    if (size == 0)
        return 0;
    const std::uint8_t how = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (!becomeStandardInput(bytes, how & 1))
        return 0;
    const QString input = QStringLiteral("-");
    try {
        switch ((how >> 1) % 3) {
        case 0:
            ToolFiles::readPacket(input);
            break;
        case 1:
            sorvane::forms::FormRegistry::tsv().read(ToolFiles::read(input));
            break;
        default:
            sorvane::forms::FormRegistry::csv().read(ToolFiles::read(input));
            break;
        }
    } catch (const sorvane::Error &) {
    }
    return 0;
}
