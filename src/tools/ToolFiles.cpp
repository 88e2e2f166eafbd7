#include "tools/ToolFiles.h"

#include "dataset/DataFile.h"
#include "dataset/DataSetError.h"
#include "dataset/packet/DataPacket.h"
#include "system/FileError.h"
#include "tools/StandardStreams.h"

#include <QFileInfo>
#include <cerrno>

namespace sorvane::tools {

namespace {

DataSetError missingPacket()
{
    return DataSetError(ToolFiles::dataSetName(),
                        QStringLiteral("Missing data provider or data packet"));
}

} // namespace

QString ToolFiles::dataSetName()
{
    return QStringLiteral("Table1");
}

QByteArray ToolFiles::read(const QString &path)
{
    if (StandardStreams::isStandardStream(path))
        return StandardStreams::readInput();
    // The program's own reading: only a regular file, of bounded size.
    if (!QFileInfo::exists(path))
        throw FileError::cannotOpen(path, FileError::systemText(ENOENT));
    return DataFile::read(path);
}

QByteArray ToolFiles::readPacketBytes(const QString &path)
{
    if (!StandardStreams::isStandardStream(path) && !QFileInfo::exists(path))
        throw missingPacket();
    QByteArray bytes = read(path);
    if (bytes.isEmpty())
        throw missingPacket();
    return bytes;
}

TableData ToolFiles::readPacket(const QString &path)
{
    return packet::readPacket(readPacketBytes(path));
}

} // namespace sorvane::tools
