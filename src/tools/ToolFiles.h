#pragma once

#include "dataset/TableData.h"
#include "dataset/forms/FileForm.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace sorvane {
class ByteSource;
}

namespace sorvane::tools {

/// The input files of the command-line tool, with the program's error texts; "-" names
/// standard input.
class ToolFiles {
public:
    /// The program's name of its dataset, which the dataset's messages begin with
    /// ("Table1: Field 'Rus' not found"); the tool names its datasets alike.
    static QString dataSetName();
    /// The whole file; throws "Cannot open file "…". <system text>", also for anything but a
    /// regular file and for a file too large to be a dictionary.
    static QByteArray read(const QString &path);
    /// A data packet file opened to be read piece by piece (standard input is read whole);
    /// a missing or empty file is the dataset's "Table1: Missing data provider or data
    /// packet", as in the program. Throws as read() does.
    static std::unique_ptr<ByteSource> openPacket(const QString &path);
    /// The bytes of a data packet file, as openPacket() opens it.
    static QByteArray readPacketBytes(const QString &path);
    /// A data packet of either form, read as openPacket() opens it.
    static TableData readPacket(const QString &path);
    /// A table in a form that may keep files beside the one named: those are read from the
    /// same base name.
    static TableData readForm(const forms::FileForm &form, const QString &path);
    /// The files beside `path` that a form reads, as readForm() reads them.
    static forms::SiblingReader siblingsOf(const forms::FileForm &form, const QString &path);
};

} // namespace sorvane::tools
