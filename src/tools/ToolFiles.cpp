/*
 * Reads the tool's inputs, where "-" means all of standard input. read() returns whole files.
 * openPacket() yields a byte source for data packets and rejects empty ones with the dataset's
 * missing-packet error. readPacket() and readForm() turn those bytes into tables; readForm() also
 * pulls in sibling files named from the form's base path.
 */
#include "tools/ToolFiles.h"

#include "dataset/DataFile.h"
#include "dataset/DataSetError.h"
#include "dataset/FileBytes.h"
#include "dataset/forms/FormRegistry.h"
#include "system/FileError.h"
#include "system/MemoryBytes.h"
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

std::unique_ptr<ByteSource> ToolFiles::openPacket(const QString &path)
{
    std::unique_ptr<ByteSource> source;
    if (StandardStreams::isStandardStream(path))
        source = std::make_unique<MemoryBytes>(StandardStreams::readInput());
    else
        source = DataFile::open(path);
    // A null source and a zero size both count as no packet, so an empty standard input fails the
    // same way as an empty file.
    if (!source || source->size() == 0)
        throw missingPacket();
    return source;
}

QByteArray ToolFiles::readPacketBytes(const QString &path)
{
    return openPacket(path)->readAll();
}

TableData ToolFiles::readPacket(const QString &path)
{
    return forms::FormRegistry::readPacket(*openPacket(path));
}

TableData ToolFiles::readForm(const forms::FileForm &form, const QString &path)
{
    return form.read(read(path), siblingsOf(form, path));
}

forms::SiblingReader ToolFiles::siblingsOf(const forms::FileForm &form, const QString &path)
{
    return [base = form.basePath(path)](const QString &suffix, bool required) {
        const QString sibling = base + suffix;
        // An optional sibling that is absent yields empty bytes; a required one is read anyway, so
        // its absence throws read()'s cannot-open error.
        return required || QFileInfo::exists(sibling) ? read(sibling) : QByteArray();
    };
}

} // namespace sorvane::tools
