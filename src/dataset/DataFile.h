#pragma once

#include "dataset/FileBytes.h"
#include "system/AtomicFile.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace sorvane {

/// The write rules. Every path that writes a dictionary or a copy of it keeps these; the
/// headers of AtomicFile, RewriteMarker, RecoveryCopy, Journal and ClientDataSet point here.
///
///  (1) The old file is never emptied or truncated first: a replacement writes a hidden
///      temporary file in the same directory, syncs it and renames it over the old one, so a
///      failure or a kill at any moment leaves the old file or the new one.
///  (2) Where the directory takes no new file, the file is rewritten in place only after a
///      complete, synced copy of the new content exists elsewhere and a synced RewriteMarker
///      names it; the new size is reserved before the first byte is overwritten, and the
///      marker is removed only once the rewritten file is complete and synced.
///  (3) An open that finds a marker completes the rewrite from its copy, or refuses the file
///      naming the copy; a spliced file is never read as a dictionary.
///  (4) Only a regular file is read or replaced. A file or directory whose permission bits
///      grant no write access is read-only, also for root; a file another program holds
///      locked is not replaced.
///  (5) A file that another program changed since it was opened is kept as
///      "<name>.conflict-<time>.<ext>" before it is replaced; write-backs in one directory
///      take turns, so two at once end in one file and one conflict copy.
///  (6) One producer makes what is written (writtenContent: the live records in the file
///      order): the write-back, the recovery copy and the journal's recovered copy hold the
///      same bytes for the same table.
///  (7) Every posted change is appended to the journal before the post returns and is on the
///      disk before the next event is handled; the journal is removed only after a
///      write-back that holds its changes succeeded, and it notes what is about to take the
///      file's place, so a kill in between is not taken for another program's change.
///  (8) Nothing the user changed is dropped without a message: a write-back that fails at
///      the end leaves a recovery copy; a journal that cannot be used is kept aside.
///  (9) A copy is always a new file and never replaces another; the partial copies and
///      temporary files that an interrupted write left are removed by the next write-back
///      that succeeds.

/// Reading a data file and replacing it whole, with the file errors the user sees:
/// "Cannot open file "<path>". <system text>" and "Cannot create file "<path>". <system text>".
class DataFile {
public:
    /// Larger files are refused ("File too large") before anything is read: a dictionary
    /// costs a few times its size in memory once it is a table.
    static constexpr qint64 maximumSize = qint64(1) << 30;

    /// The file opened for reading piece by piece, so that a reader need not hold all its
    /// bytes; nullptr for an empty path or a file that does not exist. Only a regular file
    /// is opened: a directory, a FIFO or a device is refused at once, so nothing waits for
    /// a writer or reads without end. It stays locked against writers that lock while it is
    /// open. Throws sorvane::Error when an existing file cannot be opened.
    static std::unique_ptr<FileBytes> open(const QString &path);

    /// The whole content, as open() opens the file; empty for a file that does not exist or
    /// has no bytes. version (when given) receives the version read.
    static QByteArray read(const QString &path, FileVersion *version = nullptr);

    /// Replaces the file's content so that a failure leaves the old content whole: a
    /// temporary file in the same directory is written block by block as content produces
    /// them, synced and renamed over it, with the old file's permissions. Where the
    /// directory takes no new file but the file itself is writable, the new content first
    /// goes whole to a recovery copy and the file is then rewritten in place.
    ///
    /// When opened names the version that was read and the disk holds another one once the
    /// new content is complete, that one is first kept beside the file as
    /// "<name>.conflict-<time>.<ext>", whose path is returned (empty otherwise). opened then
    /// names the version written. Throws sorvane::Error, and what content throws.
    ///
    /// beforeReplacing (when given) gets the new content's size and CRC-32 once it is
    /// complete, before it takes the file's place.
    static QString write(const QString &path, const AtomicFile::Content &content,
                         FileVersion *opened = nullptr,
                         const std::function<void(qint64 size, quint32 crc)> &beforeReplacing = {});
    static QString write(const QString &path, const QByteArray &bytes,
                         FileVersion *opened = nullptr);

    /// The CRC-32 of bytes, as beforeReplacing gets it.
    static quint32 crcOf(QByteArrayView bytes);

    /// The version on the disk now; a null one when there is no such file.
    static FileVersion versionOf(const QString &path);
};

} // namespace sorvane
