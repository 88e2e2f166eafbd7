#pragma once

#include "dataset/TableData.h"
#include "dataset/forms/FileForm.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace sorvane::tools {

class Progress;

/// Where a command writes: a file, replaced at once and never left half written, or standard
/// output for "-". Made before the command does its work, so that a refused output costs
/// nothing: an existing file is replaced only with --force, and never when it is one of the
/// command's inputs (the same file, also through a link), whose content the command would
/// turn into something else, unless the command rewrites it in its own form.
class OutputFile {
public:
    enum class SameAsInput {
        Refused,
        Allowed, ///< the command writes the input's own form
    };

    /// Throws FileError "Cannot create file "…". <reason>" for a refused output.
    OutputFile(const QString &path, const QStringList &inputs, bool force,
               SameAsInput sameAsInput = SameAsInput::Refused);

    /// Throws the constructor's FileError when path is one of inputs: also for a file that
    /// the command removes rather than writes.
    static void refuseInput(const QString &path, const QStringList &inputs);

    const QString &path() const { return m_path; }
    bool isStandardOutput() const;
    /// Throws FileError, or sorvane::Error for standard output. Standard output is written
    /// once the progress line is gone: both may be the same terminal.
    void write(const QByteArray &bytes, Progress &progress) const;

    /// The form a data packet is written in: chosen by the file's name; XML on standard
    /// output, which a pipe and a terminal take as text.
    static const forms::FileForm &packetFormFor(const QString &path);
    /// The table as a data packet in the form for this path, written as write() does, in the
    /// progress step "Writing <file>".
    void writePacket(const TableData &table, Progress &progress) const;

private:
    QString m_path;
};

} // namespace sorvane::tools
