#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace sorvane {

/// The mark of an in-place rewrite in progress, as a database marks its own with a rollback
/// journal. A file whose directory takes no new file is rewritten in place, and a kill in the
/// middle leaves new blocks over old ones that may still parse as a dictionary. So, before
/// the first byte of the file is overwritten, a complete, synced copy of the new content
/// exists and this marker beside it names the file, the copy and the new size; it is synced
/// too, and removed only once the rewritten file is complete and synced. An open that finds
/// it completes the rewrite from the copy or refuses the file; it never reads a spliced one.
///
/// The marker is the hidden file ".<name>.rewrite-<hash of the file's path>" in the copy's
/// directory: three lines after "Sorvane rewrite": the file, the copy, the size.
/// Rules (2) and (3) of the write rules in dataset/DataFile.h.
class RewriteMarker {
public:
    /// The file being rewritten, as a canonical path.
    QString target;
    QString copy;
    qint64 size = 0;
    /// Where the marker itself is.
    QString path;

    /// Writes and syncs the marker beside the copy; none when that failed.
    static std::optional<RewriteMarker> write(const QString &target, const QString &copy,
                                              qint64 size);
    /// The marker of an interrupted rewrite of the file in one of the directories.
    static std::optional<RewriteMarker> find(const QString &target, const QStringList &directories);
    /// Removes the marker, durably: the rewrite is complete.
    void remove() const;
};

} // namespace sorvane
