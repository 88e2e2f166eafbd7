#include "system/RegularFile.h"

#include "system/FileError.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane {

namespace {

FileError openError(const QString &path, int error)
{
    return FileError::cannotOpen(path, FileError::systemText(error));
}

} // namespace

FileDescriptor RegularFile::open(const QString &path, qint64 maximumSize, struct stat &st)
{
    // Not blocking: a FIFO opens at once instead of waiting for a writer, and is refused.
    FileDescriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT)
            return fd;
        throw openError(path, errno);
    }
    if (::fstat(fd.get(), &st) != 0)
        throw openError(path, errno);
    if (S_ISDIR(st.st_mode))
        throw openError(path, EISDIR);
    if (!S_ISREG(st.st_mode))
        throw FileError::cannotOpen(path, QStringLiteral("Not a regular file"));
    if (st.st_size > maximumSize)
        throw openError(path, EFBIG);
    return fd;
}

QByteArray RegularFile::read(const QString &path, qint64 maximumSize)
{
    struct stat st {};
    const FileDescriptor fd = open(path, maximumSize, st);
    if (fd.get() < 0)
        return {};
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    // A file that grew since fstat() is read as far as it was then.
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + done, std::size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw openError(path, errno);
        }
        if (n == 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    // Not null: the file is there, also when it is empty.
    if (bytes.isNull())
        bytes = QByteArray("");
    return bytes;
}

} // namespace sorvane
