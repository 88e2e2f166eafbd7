#pragma once

#include "dataset/DataFile.h"
#include "system/ByteSource.h"
#include "system/FileDescriptor.h"

namespace sorvane {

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
