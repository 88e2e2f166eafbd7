#pragma once

#include "dataset/DataFile.h"
#include "dataset/TableData.h"
#include "system/FileDescriptor.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>
#include <vector>

namespace sorvane {

/// One posted change as a journal keeps it: enough to make it again on the table it was made
/// on (by record id), or on another version of the file (by the values it held).
struct JournalEntry {
    /// Written: the dictionary is about to take the file's place with every change before
    /// it; after holds its size and CRC-32, so that a kill before the journal is removed
    /// does not make the next open take the new file for another program's.
    enum class Kind : quint8 { Update = 1, Insert, Remove, Undo, Redo, Written };
    static constexpr RecordId kAtEnd = 0xFFFFFFFEu;

    Kind kind = Kind::Update;
    /// The record changed; for an insertion the id it was given.
    RecordId id = 0;
    /// An insertion: the record it was inserted before, kAtEnd at the end of the file order.
    RecordId anchor = kAtEnd;
    /// An update or a removal: the values the record held; an insertion: those of its anchor.
    QVector<QVariant> before;
    /// An update or an insertion: the values it holds.
    QVector<QVariant> after;

    bool operator==(const JournalEntry &other) const
    {
        return kind == other.kind && id == other.id && anchor == other.anchor &&
               before == other.before && after == other.after;
    }
};

/// The journal of one open dictionary: every posted change is appended to it before the post
/// returns, so that a program that stops without writing the dictionary back loses none.
/// It names the dictionary file and the version of it that was opened. Each entry carries
/// its length and a CRC-32, so a last entry torn by a kill is told apart and left out.
///
/// It lives beside the dictionary as "<name>.journal" when that directory takes new files,
/// otherwise in the user's state directory ($XDG_STATE_HOME/Sorvane, ~/.local/state/Sorvane)
/// as "<name>-<hash of the path>.journal", so two dictionaries never share one. A journal is
/// held locked while its dictionary is open: another window on the same dictionary neither
/// replays it nor writes into it, and starts its own in the other place.
/// Rules (7) and (8) of the write rules in dataset/DataFile.h.
class Journal {
public:
    /// What a journal file holds.
    struct Contents {
        QString dictionary;
        FileVersion version;
        std::vector<JournalEntry> entries;
        /// The bytes up to the end of the last complete entry.
        qint64 completeLength = 0;
    };

    /// The journal file of a dictionary that no running program holds; empty when there is
    /// none.
    static QString find(const QString &fileName);
    /// The two places a dictionary's journal can live: beside it, in the state directory.
    static QString besidePath(const QString &fileName);
    static QString statePath(const QString &fileName);
    static QString stateDirectory();

    /// Reads a journal; a torn last entry is left out. Throws sorvane::Error when the file is
    /// no journal or its header is damaged.
    static Contents read(const QString &path);

    /// Starts a new, empty journal for a dictionary opened in the given version, beside it or
    /// in the state directory. Throws FileError.
    static std::unique_ptr<Journal> start(const QString &fileName, const FileVersion &version);
    /// Goes on with a journal that was read: what follows its last complete entry is cut off.
    static std::unique_ptr<Journal> resume(const QString &path, qint64 completeLength);

    const QString &path() const { return m_path; }
    /// Appends an entry with one write, so that a kill leaves it whole or torn, never
    /// interleaved. Throws FileError; the journal is then of no further use.
    void append(const JournalEntry &entry);
    /// Puts every appended entry on the disk. Throws FileError.
    void sync();
    bool needsSync() const { return m_unsynced; }
    /// Deletes the file: the dictionary holds its changes now.
    void remove();

private:
    Journal(QString path, FileDescriptor fd);
    void writeFrame(const QByteArray &prefix, const QByteArray &payload);

    QString m_path;
    FileDescriptor m_fd;
    bool m_unsynced = false;
};

} // namespace sorvane
