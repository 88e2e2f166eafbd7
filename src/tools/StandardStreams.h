#pragma once

#include <QByteArray>

namespace sorvane::tools {

/// The tool's standard input, output and error, written through the file descriptors without
/// buffering, so that every write is checked as it happens and nothing waits for a flush.
class StandardStreams {
public:
    /// Holds the place of a standard stream the tool was started without (`>&-`) with a
    /// descriptor that refuses its direction, so that no file the tool opens takes its number
    /// and receives its output, and a write to it fails as it should. Called first in main().
    static void holdClosedStreams();
    /// All of standard input, no more than a data file may hold; throws sorvane::Error
    /// "Cannot read standard input. <reason>", "File too large" beyond that.
    static QByteArray readInput();
    /// Throws sorvane::Error "Cannot write to standard output. <reason>" when not all bytes
    /// could be written (a full disk, /dev/full, a closed pipe).
    static void writeOutput(const QByteArray &bytes);
    /// Best effort: a message about a failure has nowhere else to go.
    static void writeError(const QByteArray &bytes);
    static bool errorIsTerminal();
    /// Whether a path names standard input or output: "-".
    static bool isStandardStream(const QString &path);
};

} // namespace sorvane::tools
