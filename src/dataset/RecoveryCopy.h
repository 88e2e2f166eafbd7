#pragma once

#include "system/AtomicFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace sorvane {

class RecordStore;

/// Copies that keep a dictionary's content when its own file cannot take it: the last line
/// of defence when a dictionary cannot be written back at the end of the program, the new
/// content while a file is rewritten in place, and a version of the file that another
/// program wrote meanwhile. A copy is a new file beside the program's files or in the
/// system's temporary directory, never replacing another file.
/// Rules (6), (8) and (9) of the write rules in dataset/DataFile.h.
class RecoveryCopy {
public:
    /// Writes the table of a dictionary file as its write-back would, in the form the file
    /// name asks for or, where that form cannot hold the table, in the binary form, which
    /// holds every table. Returns the path written, or an empty text when no directory took
    /// it; never throws.
    static QString save(const QString &fileName, const RecordStore &store) noexcept;
    /// The kind in the name of the copies save() writes ("words.recovered-<time>.xml").
    static const QString kRecovered;

    /// Writes bytes, synced, to a new file named copyName(fileName, kind, now, suffix) in the
    /// first of the directories that takes it; returns its path, or an empty text.
    static QString keep(const QString &fileName, const QString &kind, const QByteArray &bytes,
                        const QStringList &directories, const QString &suffix = QString());
    /// The same with content written in blocks; what content throws goes through.
    static QString keep(const QString &fileName, const QString &kind,
                        const AtomicFile::Content &content, const QStringList &directories,
                        const QString &suffix = QString());

    /// The name of a copy for a file name: "words.xml", "recovered" and a time give
    /// "words.recovered-20261211-103000.xml"; an empty name gives "dictionary.…db". A suffix
    /// given replaces the file's own.
    static QString copyName(const QString &fileName, const QString &kind, const QDateTime &when,
                            const QString &suffix = QString());

    /// The newest recovery copy of a file in the recovery directories; an empty text when
    /// there is none. A file that an interrupted rewrite left damaged names it.
    static QString latest(const QString &fileName);

    /// The copies of a file's new content that guarded in-place rewrites of it
    /// ("<name>.rewrite-<time>.<ext>") which no interrupted rewrite needs any more.
    static QStringList rewriteCopies(const QString &fileName);

    /// The directories for recovery copies, in order.
    static QStringList directories();
};

} // namespace sorvane
