#pragma once

#include "tools/Command.h"

#include <vector>

namespace sorvane::tools {

/// The command line of sorvane-dict: finds the command and its options with QCommandLineParser,
/// shows the help and the version on standard output, runs the command and turns its outcome
/// into the exit status. Messages go to standard error as "sorvane-dict: <message>".
class CommandLine {
public:
    enum ExitStatus {
        Success = 0,
        Failure = 1,      ///< the command failed: a file, the data, a filter, the output
        UsageFailure = 2, ///< a command line it cannot follow; the usage line follows
    };

    explicit CommandLine(const std::vector<Command> &commands);

    /// The arguments as QCoreApplication::arguments() gives them, the program's path first.
    int run(const QStringList &arguments) const;

    QString help() const;
    QString help(const Command &command) const;

private:
    const Command *find(const QString &name) const;
    int runHelp(const QStringList &topics) const;
    int usageError(const QString &message, const Command *command) const;

    const std::vector<Command> &m_commands;
};

} // namespace sorvane::tools
