/*
 * Builds and reads dictionary fixture files for tests. A folder object names files inside its
 * temporary directory. The writers turn word pairs into a table and encode it with the file form
 * the registry picks from the path. The reader hands the file's bytes to the registry's packet
 * reader, which accepts either form.
 */
#include "common/DictionaryFiles.h"

#include <QDir>
#include <QFile>

namespace sorvane::test {

QString DictionaryFolder::path(const QString &name) const
{
    // The name is joined to the temporary directory's path, so a bare file name lands inside the
    // folder that the DictionaryFolder removes.
    return QDir(m_dir.path()).filePath(name);
}

QString DictionaryFolder::write(const QString &name, const WordPairs &pairs) const
{
    const QString file = path(name);
    writeDictionaryFile(file, pairs);
    return file;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed open and a short write both end the test program through qFatal, so no test runs on
    // a partial fixture.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // An unreadable file yields an empty array, and the packet reader then decides what to do with
    // no bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeDictionaryFile(const QString &path, const TableData &table, const forms::FileForm &form)
{
    writeFile(path, form.write(table));
}

void writeDictionaryFile(const QString &path, const WordPairs &pairs)
{
    writeDictionaryFile(path, dictionary(pairs), forms::FormRegistry::writeBackForm(path));
}

TableData readDictionaryFile(const QString &path)
{
    return forms::FormRegistry::readPacket(readFile(path));
}

} // namespace sorvane::test
