/*
 * Identifies a file version by device, inode, size and nanosecond modification time, and reads
 * byte ranges with pread, then checks with fstat that the version is still the one opened.
 */
#include "dataset/FileBytes.h"

#include "system/FileError.h"

#include <cerrno>
#include <sys/stat.h>

namespace sorvane {

FileVersion FileVersion::of(const struct stat &st)
{
    FileVersion version;
    version.device = std::uint64_t(st.st_dev);
    version.inode = std::uint64_t(st.st_ino);
    version.size = qint64(st.st_size);
    // Example: 2 s and 5 ns give 2000000005.
    version.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return version;
}

FileBytes::FileBytes(FileDescriptor fd, QString path, FileVersion version)
    : m_fd(std::move(fd)), m_path(std::move(path)), m_version(version)
{
}

// A failed read throws after out may already hold part of the range.
void FileBytes::read(qint64 offset, char *out, qint64 length) const
{
    const auto changed = [this] {
        return FileError::cannotOpen(m_path, QStringLiteral("The file changed while it was read"));
    };
    // pread may return fewer bytes than asked, so this loops until the range is filled; EINTR
    // retries the same offset.
    while (length > 0) {
        const ssize_t n = ::pread(m_fd.get(), out, std::size_t(length), off_t(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileError::cannotOpen(m_path, FileError::systemText(errno));
        }
        // Shorter than when it was opened.
        if (n == 0)
            throw changed();
        out += n;
        offset += n;
        length -= n;
    }
    // Also a change of the same size: the bytes just read may belong to the new version.
    struct stat st {};
    if (::fstat(m_fd.get(), &st) != 0)
        throw FileError::cannotOpen(m_path, FileError::systemText(errno));
    if (FileVersion::of(st) != m_version)
        throw changed();
}

} // namespace sorvane
