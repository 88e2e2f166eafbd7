/*
 * Writes, finds and removes the marker of an in-place rewrite. The marker's name comes from a hash
 * of the target's canonical path, so write() and find() reach the same file from different
 * spellings of that path. Its content is the heading line, then the target, copy and size lines.
 */
#include "system/RewriteMarker.h"

#include "system/AtomicFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <unistd.h>

namespace sorvane {

namespace {

const QByteArray kHeading = QByteArrayLiteral("Sorvane rewrite\n");

// A path that exists is resolved through symbolic links; one that does not exist is only made
// absolute.
QString canonical(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
}

QString markerName(const QString &target)
{
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(target), QCryptographicHash::Sha256);
    // Only 16 hex digits of the digest are kept, so two targets can share a marker name; find()
    // tells them apart by the stored target.
    return QLatin1Char('.') + QFileInfo(target).fileName() + QStringLiteral(".rewrite-") +
           QString::fromLatin1(hash.toHex().left(16));
}

} // namespace

std::optional<RewriteMarker> RewriteMarker::write(const QString &target, const QString &copy,
                                                  qint64 size)
{
    RewriteMarker marker;
    marker.target = canonical(target);
    marker.copy = QFileInfo(copy).absoluteFilePath();
    marker.size = size;
    marker.path = QFileInfo(marker.copy).absoluteDir().filePath(markerName(marker.target));
    const QByteArray text = kHeading + marker.target.toUtf8() + '\n' + marker.copy.toUtf8() + '\n' +
                            QByteArray::number(size) + '\n';
    // Written whole and synced, directory included, or not at all.
    if (!AtomicFile::write(marker.path, text))
        return std::nullopt;
    return marker;
}

std::optional<RewriteMarker> RewriteMarker::find(const QString &target,
                                                 const QStringList &directories)
{
    const QString file = canonical(target);
    for (const QString &directory : directories) {
        QFile in(QDir(directory).filePath(markerName(file)));
        if (!in.open(QIODevice::ReadOnly))
            continue;
        // At most 64 KiB of the marker is read.
        const QList<QByteArray> lines = in.read(64 * 1024).split('\n');
        bool sized = false;
        RewriteMarker marker;
        // A marker with too few lines or a wrong heading leaves target empty, so it is returned as
        // damaged instead of being skipped.
        if (lines.size() >= 4 && lines[0] + '\n' == kHeading) {
            marker.target = QString::fromUtf8(lines[1]);
            marker.copy = QString::fromUtf8(lines[2]);
            marker.size = lines[3].toLongLong(&sized);
        }
        marker.path = in.fileName();
        // A marker of another file of the same hash is none of ours; a damaged one still
        // says that the file was being rewritten, with no copy to complete it from.
        if (!marker.target.isEmpty() && marker.target != file)
            continue;
        // Without a readable size the copy is cleared, so the caller sees the rewrite but cannot
        // complete it.
        if (!sized)
            marker.copy.clear();
        return marker;
    }
    return std::nullopt;
}

void RewriteMarker::remove() const
{
    QFile::remove(path);
    // Syncing the directory makes the removal durable; a directory that cannot be opened is not
    // synced.
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace sorvane
