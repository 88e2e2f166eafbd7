#pragma once

#include "dataset/TableData.h"
#include "dataset/forms/FileForm.h"

#include <QByteArray>
#include <QString>

namespace sorvane::tools {

/// The files and streams of the command-line tool, with the program's error texts.
class ToolFiles {
public:
    /// The whole file; throws "Cannot open file "…". <system text>".
    static QByteArray read(const QString &path);
    /// The bytes of a data packet file; a missing or empty file is the dataset's
    /// "Table1: Missing data provider or data packet", as in the program.
    static QByteArray readPacketBytes(const QString &path);
    /// A data packet of either form, read as readPacketBytes() reads it.
    static TableData readPacket(const QString &path);
    /// Replaces the file at once, never leaving half a file; an existing file only with
    /// force. Throws "Cannot create file "…". <system text>".
    static void write(const QString &path, const QByteArray &bytes, bool force);
    static void writeStdout(const QByteArray &bytes);
    /// A data packet in the form the file name chooses, written as write() writes.
    static void writePacket(const QString &path, const TableData &table, bool force);

    /// A table in a form that may keep files beside the one named: those are read from the
    /// same base name.
    static TableData readForm(const forms::FileForm &form, const QString &path);
    /// What else a form's write replaces, by suffix after the base name.
    struct Replaced {
        /// Files of the form that this write leaves out (a .dict beside a new .dict.dz):
        /// removed so that no viewer or reader takes an old one; like the files written,
        /// replaced only with force.
        QStringList leftOut;
        /// What viewers derive from the files written (an index's offset cache): removed
        /// whenever they are there, since a viewer would take them for the new files'.
        QStringList caches;
    };
    /// Writes a form's files, named from the path's base, the named file last so that a
    /// viewer never finds it before the files it names; an existing file is replaced only
    /// with force, and none is written when one of them is refused. Returns the paths
    /// written.
    static QStringList writeForm(const forms::FileForm &form, const QString &path,
                                 const forms::FormFiles &files, bool force,
                                 const Replaced &replaced = {});
};

} // namespace sorvane::tools
