#pragma once

#include "dataset/TableData.h"

#include <QByteArray>
#include <QString>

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
    /// The bytes of a data packet file; a missing or empty file is the dataset's
    /// "Table1: Missing data provider or data packet", as in the program.
    static QByteArray readPacketBytes(const QString &path);
    /// A data packet of either form, read as readPacketBytes() reads it.
    static TableData readPacket(const QString &path);
};

} // namespace sorvane::tools
