#pragma once

#include "common/Dictionary.h"
#include "dataset/forms/FormRegistry.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace sorvane::test {

/// A fresh temporary directory for dictionary files, removed with everything in it.
class DictionaryFolder {
public:
    QString path(const QString &name) const;
    /// Writes the pairs to the named file in the form its name asks for; returns its path.
    QString write(const QString &name, const WordPairs &pairs) const;

private:
    QTemporaryDir m_dir;
};

/// Writes bytes to a file; a fixture that cannot be written ends the test program.
void writeFile(const QString &path, const QByteArray &bytes);
/// A file's bytes; empty when it cannot be read.
QByteArray readFile(const QString &path);

/// Writes a Deu/Rus dictionary file in the given form.
void writeDictionaryFile(const QString &path, const TableData &table, const forms::FileForm &form);
/// Writes a Deu/Rus dictionary file in the form its name asks for (".xml": XML, else binary).
void writeDictionaryFile(const QString &path, const WordPairs &pairs);
/// Reads a dictionary file back, either form; throws the reader's error for a damaged one.
TableData readDictionaryFile(const QString &path);

} // namespace sorvane::test
