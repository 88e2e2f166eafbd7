#include "tools/StandardStreams.h"

#include "dataset/DataFile.h"
#include "system/Error.h"
#include "system/FileError.h"

#include <QString>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane::tools {

namespace {

constexpr qint64 kMaximumInput = DataFile::maximumSize;

// Writes all bytes, continuing after a partial write or an interruption; the errno of the
// failure, or 0.
int writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, std::size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        left -= n;
    }
    return 0;
}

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
    QByteArray bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw streamError("Cannot read standard input", errno);
        }
        if (n == 0)
            return bytes;
        // A pipe or a device may give without end: no more than a file by path may hold.
        if (bytes.size() + n > kMaximumInput)
            throw tooLarge();
        bytes.append(buffer, qsizetype(n));
    }
}

void StandardStreams::writeOutput(const QByteArray &bytes)
{
    if (const int error = writeAll(STDOUT_FILENO, bytes))
        throw streamError("Cannot write to standard output", error);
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
