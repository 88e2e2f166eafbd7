#include "tools/StandardStreams.h"

#include "dataset/DataFile.h"
#include "system/Error.h"
#include "system/FileDescriptor.h"
#include "system/FileError.h"

#include <QString>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace sorvane::tools {

namespace {

constexpr qint64 kMaximumInput = DataFile::maximumSize;
constexpr qsizetype kPiece = qsizetype(1) << 20;

Error streamError(const char *what, int error)
{
    return Error(QLatin1String(what) + QStringLiteral(". ") +
                 FileError::trimmedSystemText(FileError::systemText(error)));
}

} // namespace

void StandardStreams::holdClosedStreams()
{
    // Reading standard input and writing the others must fail on a closed one.
    const struct {
        int fd;
        int mode;
    } streams[] = {{STDIN_FILENO, O_WRONLY}, {STDOUT_FILENO, O_RDONLY}, {STDERR_FILENO, O_RDONLY}};
    for (const auto &stream : streams) {
        if (::fcntl(stream.fd, F_GETFD) < 0 && errno == EBADF) {
            // The lowest free descriptor is this one: the ones below it are open.
            ::open("/dev/null", stream.mode | O_CLOEXEC);
        }
    }
}

QByteArray StandardStreams::readInput()
{
    const auto tooLarge = [] { return streamError("Cannot read standard input", EFBIG); };
    // A file behind the redirection tells its size at once, as a file named by its path does.
    struct stat st {};
    if (::fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > kMaximumInput)
        throw tooLarge();
    // Read in pieces and joined once at the end: a growing array would hold its old and new
    // copies at once and copy everything again with every step.
    std::vector<QByteArray> pieces;
    qint64 total = 0;
    for (bool end = false; !end;) {
        QByteArray piece(kPiece, Qt::Uninitialized);
        qsizetype filled = 0;
        while (filled < piece.size()) {
            const ssize_t n =
                ::read(STDIN_FILENO, piece.data() + filled, std::size_t(piece.size() - filled));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw streamError("Cannot read standard input", errno);
            if (n == 0) {
                end = true;
                break;
            }
            filled += n;
        }
        total += filled;
        // A pipe or a device may give without end: no more than a file by path may hold.
        if (total > kMaximumInput)
            throw tooLarge();
        piece.truncate(filled);
        pieces.push_back(std::move(piece));
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(total));
    for (QByteArray &piece : pieces)
        bytes.append(std::exchange(piece, QByteArray()));
    return bytes;
}

void StandardStreams::writeOutput(const QByteArray &bytes)
{
    if (!writeAll(STDOUT_FILENO, bytes))
        throw streamError("Cannot write to standard output", errno);
}

void StandardStreams::writeError(const QByteArray &bytes)
{
    writeAll(STDERR_FILENO, bytes);
}

bool StandardStreams::errorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

bool StandardStreams::isStandardStream(const QString &path)
{
    return path == u"-";
}

} // namespace sorvane::tools
