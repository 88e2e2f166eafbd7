#pragma once

#include "system/FileDescriptor.h"

#include <QByteArray>
#include <QString>

struct stat;

namespace sorvane {

/// Opening a file to be read only when it is a regular file of bounded size: a FIFO would
/// make reading wait for a writer, a device would give bytes without end, a directory has
/// none. Every reader of outside files opens them here.
class RegularFile {
public:
    /// The file opened for reading, with what fstat() tells of it in st; an invalid
    /// descriptor (-1) when nothing is at path. Throws FileError "Cannot open file "…".
    /// <reason>": "Is a directory", "Not a regular file", "File too large" beyond
    /// maximumSize bytes, or why the system refused it.
    static FileDescriptor open(const QString &path, qint64 maximumSize, struct stat &st);

    /// The whole file as open() opens it; a null QByteArray when nothing is at path.
    static QByteArray read(const QString &path, qint64 maximumSize);
};

} // namespace sorvane
