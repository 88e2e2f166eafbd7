#pragma once

#include "system/ByteSource.h"
#include "system/FileDescriptor.h"

#include <QString>
#include <cstdint>

struct stat;

namespace sorvane {

/// One version of a file on the disk: another program that rewrote or replaced the file
/// since leaves another identity, size or modification time.
struct FileVersion {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;

    /// The version fstat() or stat() describes.
    static FileVersion of(const struct stat &st);

    /// Nothing known: a table that did not come from a file.
    bool isNull() const { return size < 0; }
    bool operator==(const FileVersion &other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedNs == other.modifiedNs;
    }
    bool operator!=(const FileVersion &other) const { return !(*this == other); }
};

/// A data file opened for reading by DataFile::open(): its bytes are read where a reader
/// needs them, with pread, so several threads may each read their own range. A file that
/// another program changes while it is read ends in "Cannot open file "<path>". The file
/// changed while it was read", never in a table mixed from two versions; one changed
/// after the last byte was read is the other program's version for the write-back to keep.
class FileBytes : public ByteSource {
public:
    FileBytes(FileDescriptor fd, QString path, FileVersion version);

    qint64 size() const override { return m_version.size; }
    void read(qint64 offset, char *out, qint64 length) const override;

    /// The version that was opened.
    const FileVersion &version() const { return m_version; }

private:
    FileDescriptor m_fd;
    QString m_path;
    FileVersion m_version;
};

} // namespace sorvane
