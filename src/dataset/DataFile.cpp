#include "dataset/DataFile.h"

#include "dataset/FileBytes.h"
#include "dataset/RecoveryCopy.h"
#include "system/AtomicFile.h"
#include "system/FileDescriptor.h"
#include "system/FileError.h"
#include "system/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace sorvane {

namespace {

const QString kConflict = QStringLiteral("conflict");
// The copy that guards an in-place rewrite: of no use once the file is written.
const QString kRewrite = QStringLiteral("rewrite");

FileError openError(const QString &path, int error)
{
    return FileError::cannotOpen(path, FileError::systemText(error));
}

// Keeps the version another program left on the disk: beside the file when its directory
// takes it, otherwise where recovery copies go.
QString keepConflict(const QString &path)
{
    const QByteArray theirs = DataFile::read(path);
    const QString copy = RecoveryCopy::keep(path, kConflict, theirs,
                                            QStringList{QFileInfo(path).absolutePath()} +
                                                RecoveryCopy::directories());
    if (copy.isEmpty())
        throw FileError::cannotCreate(
            RecoveryCopy::copyName(path, kConflict, QDateTime::currentDateTime()),
            FileError::systemText(EACCES));
    return copy;
}

} // namespace

std::unique_ptr<FileBytes> DataFile::open(const QString &path)
{
    if (path.isEmpty())
        return nullptr;
    struct stat st {};
    FileDescriptor fd = RegularFile::open(path, maximumSize, st);
    if (fd.get() < 0)
        return nullptr;
    // Other programs may read the file meanwhile but not hold it locked for writing.
    if (::flock(fd.get(), LOCK_SH | LOCK_NB) != 0)
        throw openError(path, errno);
    return std::make_unique<FileBytes>(std::move(fd), path, FileVersion::of(st));
}

QByteArray DataFile::read(const QString &path, FileVersion *version)
{
    const std::unique_ptr<FileBytes> file = open(path);
    if (!file)
        return {};
    QByteArray bytes = file->readAll();
    if (version)
        *version = file->version();
    return bytes;
}

quint32 DataFile::crcOf(QByteArrayView bytes)
{
    uLong crc = ::crc32(0L, Z_NULL, 0);
    for (qsizetype at = 0; at < bytes.size();) {
        const uInt piece = uInt(std::min<qsizetype>(bytes.size() - at, qsizetype(1) << 30));
        crc = ::crc32(crc, reinterpret_cast<const Bytef *>(bytes.data() + at), piece);
        at += piece;
    }
    return quint32(crc);
}

QString DataFile::write(const QString &path, const AtomicFile::Content &plainContent,
                        FileVersion *opened,
                        const std::function<void(qint64, quint32)> &beforeReplacing)
{
    // The size and CRC of the content as it goes by, for beforeReplacing: counted anew each
    // time it is written.
    qint64 size = 0;
    uLong crc = 0;
    const AtomicFile::Content content = [&](const BlockOutput::Sink &sink) {
        size = 0;
        crc = ::crc32(0L, Z_NULL, 0);
        plainContent([&](QByteArrayView block) {
            sink(block);
            size += block.size();
            crc = ::crc32(crc, reinterpret_cast<const Bytef *>(block.data()), uInt(block.size()));
        });
    };
    QString conflict;
    // Looked at only once the new content is whole, so that a write refused on the way
    // (a value the form cannot hold) leaves no copy behind, and as late as can be.
    const auto keepTheirs = [&] {
        if (!opened || opened->isNull())
            return;
        const FileVersion onDisk = versionOf(path);
        if (!onDisk.isNull() && onDisk != *opened) {
            conflict = keepConflict(path);
            // Kept once: a write that fails now and is tried again does not copy it anew.
            *opened = onDisk;
        }
    };
    const auto beforeTheirPlace = [&] {
        keepTheirs();
        if (beforeReplacing)
            beforeReplacing(size, quint32(crc));
    };
    AtomicFile::replace(
        path, content,
        [&] { return RecoveryCopy::keep(path, kRewrite, content, RecoveryCopy::directories()); },
        beforeTheirPlace);
    if (opened)
        *opened = versionOf(path);
    // Copies of this dictionary that a kill interrupted while they were written are of no
    // use now that the file holds its content, and neither are the copies that guarded an
    // in-place rewrite killed before it began.
    const QString base = QFileInfo(path).completeBaseName() + QLatin1Char('.');
    for (const QString &directory :
         QStringList{QFileInfo(path).absolutePath()} + RecoveryCopy::directories()) {
        for (const QString &kind : {RecoveryCopy::kRecovered, kConflict, kRewrite}) {
            for (const QString &partial :
                 AtomicFile::leftoversOf(directory, base + kind + QLatin1Char('-')))
                QFile::remove(partial);
        }
    }
    for (const QString &guard : RecoveryCopy::rewriteCopies(path))
        QFile::remove(guard);
    return conflict;
}

QString DataFile::write(const QString &path, const QByteArray &bytes, FileVersion *opened)
{
    return write(path, AtomicFile::contentOf(bytes), opened);
}

FileVersion DataFile::versionOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return FileVersion::of(st);
}

} // namespace sorvane
