#pragma once

#include "dataset/TableData.h"
#include "system/BlockOutput.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace sorvane {
class ByteSource;
}

namespace sorvane::forms::text {
struct TextDialect;
}

namespace sorvane::forms {

/// One file that a form writes: the name's ending after the common base name (".ifo",
/// ".dict.dz"; empty for the file named by the user itself) and its bytes.
struct FormFile {
    QString suffix;
    QByteArray bytes;
    /// What the file holds beyond its name says, for the user ("12 aliases"); may be empty.
    QString note = {};
};
using FormFiles = std::vector<FormFile>;

/// The bytes of the file beside the one being read that has the same base name and the
/// given suffix (".idx"). A file that is not there is a null QByteArray, or, when it is
/// required, the file error "Cannot open file …"; so is a file that cannot be read.
using SiblingReader = std::function<QByteArray(const QString &suffix, bool required)>;

/// How a dictionary is written for a viewer; the other forms ignore it.
struct ViewerOptions {
    /// The dictionary's name as viewers list it.
    QString name;
    /// Where the dictionary comes from (dictd shows it as the database's URL).
    QString url;
    /// Rus headwords with the Deu words as their article, instead of the other way.
    bool reverse = false;
    /// A plain .dict instead of the compressed .dict.dz.
    bool plain = false;
    /// The inflected forms of a headword, given without its stress marks, that a viewer should
    /// also find its article by; not set: none. The folded headword is such an alias always.
    std::function<QStringList(const QString &headword)> inflectedForms;
};

/// Where a writer puts its files, the main file first: it names each file by its suffix and
/// note (as in FormFile) and writes the file's bytes to the sink it gets for it.
using FileSinks = std::function<BlockOutput::Sink(const QString &suffix, const QString &note)>;

/// A form in which a table lives in files: its name, the file suffixes that name it (the
/// first is the main one; lower case, without the dot), how its content is recognised, and
/// its reader and writer. Readers throw sorvane::Error for anything they cannot read whole.
struct FileForm {
    enum class Kind {
        /// Holds any table the program can hold (field names, types, widths, nulls), so the
        /// program opens and writes back its dictionary in it.
        DataPacket,
        /// A table of text values, a line per record.
        TextTable,
        /// A Deu / Rus dictionary as a dictionary viewer reads it.
        ViewerDictionary,
    };

    QString name;
    QStringList suffixes;
    Kind kind;
    /// Whether the first bytes of the main file are this form's.
    bool (*detect)(QByteArrayView bytes);
    /// The table from the main file and the files beside it. A form that can takes the main
    /// file piece by piece, so that its bytes and the table are not held at once.
    std::function<TableData(const ByteSource &main, const SiblingReader &siblings)> reader;
    /// Writes the table's files. A form that can writes block by block, so that a large
    /// file's bytes are never all held at once.
    std::function<void(const TableData &table, const ViewerOptions &options,
                       const FileSinks &files)>
        writer;
    /// A text table's dialect, through which it is also written record by record; nullptr
    /// for the other kinds.
    const text::TextDialect *dialect = nullptr;
    /// The suffixes of every file that makes up a dictionary in this form, the files that
    /// viewers derive from it included; empty for a form kept in one file.
    QStringList fileSuffixes = {};

    /// The path without this form's main suffix, where it has it: the base the files beside
    /// it are named from.
    QString basePath(const QString &path) const;
    /// The files of a dictionary in this form at a base path (see fileSuffixes).
    QStringList filesAt(const QString &base) const;

    TableData read(const ByteSource &main, const SiblingReader &siblings = {}) const;
    /// As read(main, siblings), from the main file's bytes.
    TableData read(const QByteArray &main, const SiblingReader &siblings = {}) const;
    /// The main file and the files beside it, each whole.
    FormFiles writeFiles(const TableData &table, const ViewerOptions &options) const;
    /// The one file of a form kept in one file, in blocks to a sink.
    void write(const TableData &table, const BlockOutput::Sink &sink) const;
    /// The one file of a form kept in one file, whole.
    QByteArray write(const TableData &table) const;
};

} // namespace sorvane::forms
