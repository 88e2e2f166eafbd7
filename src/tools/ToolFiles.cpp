#include "tools/ToolFiles.h"

#include "system/AtomicFile.h"

#include "dataset/DataSetError.h"
#include "dataset/packet/DataPacket.h"
#include "system/Error.h"
#include "system/FileError.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace sorvane::tools {

namespace {

const QString kDataSetName = QStringLiteral("Table1");

} // namespace

QByteArray ToolFiles::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError::cannotOpen(path, file.errorString());
    return file.readAll();
}

QByteArray ToolFiles::readPacketBytes(const QString &path)
{
    if (!QFileInfo::exists(path))
        throw DataSetError(kDataSetName, QStringLiteral("Missing data provider or data packet"));
    QByteArray bytes = read(path);
    if (bytes.isEmpty())
        throw DataSetError(kDataSetName, QStringLiteral("Missing data provider or data packet"));
    return bytes;
}

TableData ToolFiles::readPacket(const QString &path)
{
    return packet::readPacket(readPacketBytes(path));
}

void ToolFiles::write(const QString &path, const QByteArray &bytes, bool force)
{
    if (!force && QFileInfo::exists(path))
        throw FileError::cannotCreate(
            path, QStringLiteral("The file exists; give --force to replace it"));
    AtomicFile::replace(path, bytes);
}

TableData ToolFiles::readForm(const forms::FileForm &form, const QString &path)
{
    const QString base = form.basePath(path);
    const auto siblings = [&base](const QString &suffix, bool required) {
        const QString sibling = base + suffix;
        return required || QFileInfo::exists(sibling) ? read(sibling) : QByteArray();
    };
    return form.read(read(path), siblings);
}

QStringList ToolFiles::writeForm(const forms::FileForm &form, const QString &path,
                                 const forms::FormFiles &files, bool force,
                                 const Replaced &replaced)
{
    const QString base = form.basePath(path);
    QStringList paths;
    for (const forms::FormFile &file : files)
        paths.append(file.suffix.isEmpty() ? path : base + file.suffix);
    QStringList stale;
    for (const QString &suffix : replaced.leftOut)
        stale.append(base + suffix);
    for (const QString &target : paths + stale) {
        if (!force && QFileInfo::exists(target))
            throw FileError::cannotCreate(
                target, QStringLiteral("The file exists; give --force to replace it"));
    }
    for (qsizetype i = paths.size() - 1; i >= 0; --i)
        AtomicFile::replace(paths[i], files[std::size_t(i)].bytes);
    for (const QString &suffix : replaced.caches)
        stale.append(base + suffix);
    for (const QString &target : stale) {
        QFile file(target);
        if (file.exists() && !file.remove())
            throw Error(
                QStringLiteral("Cannot remove file \"%1\". %2").arg(target, file.errorString()));
    }
    return paths;
}

void ToolFiles::writePacket(const QString &path, const TableData &table, bool force)
{
    write(path, packet::writePacket(table, packet::formForFileName(path)), force);
}

void ToolFiles::writeStdout(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace sorvane::tools
