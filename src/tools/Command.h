#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

namespace sorvane::tools {

class Progress;

/// What a command is given: its arguments in order (options taken out), its command line's
/// options by name and the progress display of long steps.
struct CommandContext {
    QStringList arguments;
    const QCommandLineParser &options;
    Progress &progress;

    /// --force: an existing output file may be replaced.
    bool force() const { return options.isSet(QStringLiteral("force")); }
};

/// A positional argument of a command, as its help names and explains it.
struct CommandArgument {
    QString name;
    QString description;
};

/// One subcommand of sorvane-dict: its name, what its help shows, the options it takes and the
/// function that does it. run throws sorvane::Error for every failure (UsageError for a command
/// line it cannot follow). A new subcommand is one more entry in commands().
struct Command {
    QString name;
    /// One sentence for the command list and the command's help.
    QString summary;
    /// Each one required, in this order.
    QList<CommandArgument> arguments;
    QList<QCommandLineOption> options;
    void (*run)(const CommandContext &context);
};

/// Options that several commands take, defined once.
struct CommonOptions {
    /// --force
    static QCommandLineOption force();
    /// --filter EXPR: the records the command works on, as the program's filter box takes it.
    static QCommandLineOption filter();
};

} // namespace sorvane::tools
