/*
 * Checks an output path before any work is done, and writes it later. The constructor refuses an
 * existing file unless force is given. Unless SameAsInput::Allowed is passed, it also refuses any
 * path that is the same file as an input, compared by device and inode after following links.
 * write() sends bytes to standard output after clearing the progress line, or else replaces the
 * file whole. writePacket() picks the packet form from the path and writes through write().
 */
#include "tools/OutputFile.h"

#include "dataset/forms/FormRegistry.h"
#include "system/AtomicFile.h"
#include "system/FileError.h"
#include "tools/Progress.h"
#include "tools/StandardStreams.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane::tools {

namespace {

// The file a path reaches after following links, or standard input for "-"; false when
// there is none.
bool identify(const QString &path, struct stat &st)
{
    if (StandardStreams::isStandardStream(path))
        return ::fstat(STDIN_FILENO, &st) == 0;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

// Device and inode numbers match for two different paths to one file, through links or relative
// names; an output that does not exist yet matches no input.
bool isOneOf(const QString &path, const QStringList &inputs)
{
    struct stat output {};
    if (!identify(path, output))
        return false;
    for (const QString &input : inputs) {
        struct stat st {};
        if (identify(input, st) && st.st_dev == output.st_dev && st.st_ino == output.st_ino)
            return true;
    }
    return false;
}

} // namespace

OutputFile::OutputFile(const QString &path, const QStringList &inputs, bool force,
                       SameAsInput sameAsInput)
    : m_path(path)
{
    // Standard output is never checked against the inputs or for an existing file.
    if (isStandardOutput())
        return;
    if (sameAsInput == SameAsInput::Refused)
        refuseInput(path, inputs);
    if (!force && QFileInfo::exists(path))
        throw FileError::cannotCreate(
            path, QStringLiteral("The file exists; give --force to replace it"));
}

void OutputFile::refuseInput(const QString &path, const QStringList &inputs)
{
    if (isOneOf(path, inputs))
        throw FileError::cannotCreate(
            path, QStringLiteral("The file is the command's input; name another file"));
}

bool OutputFile::isStandardOutput() const
{
    return StandardStreams::isStandardStream(m_path);
}

void OutputFile::write(const QByteArray &bytes, Progress &progress) const
{
    if (isStandardOutput()) {
        progress.clear();
        StandardStreams::writeOutput(bytes);
    } else {
        AtomicFile::replace(m_path, bytes);
    }
}

const forms::FileForm &OutputFile::packetFormFor(const QString &path)
{
    return StandardStreams::isStandardStream(path) ? forms::FormRegistry::xml()
                                                   : forms::FormRegistry::writeBackForm(path);
}

void OutputFile::writePacket(const TableData &table, Progress &progress) const
{
    progress.writing(m_path);
    write(packetFormFor(m_path).write(table), progress);
}

} // namespace sorvane::tools
