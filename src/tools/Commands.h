#pragma once

#include <QStringList>
#include <memory>
#include <vector>

namespace sorvane {
class ClientDataSet;
}

namespace sorvane::tools {

/// What a subcommand is given: its arguments (options taken out) and the options.
struct CommandContext {
    QStringList arguments;
    /// --force: an existing output file may be replaced.
    bool force = false;
    /// --count: only the number of records (filter).
    bool count = false;
    /// --filter EXPR: the view the command works on (report, export-stardict, export-dictd).
    QString filter;
    /// --name NAME: the dictionary's name in the viewers (export-stardict, export-dictd).
    QString name;
    /// --reverse: Rus headwords with Deu articles (export-stardict, export-dictd).
    bool reverse = false;
    /// --plain: an uncompressed .dict (export-stardict, export-dictd).
    bool plain = false;
};

/// One subcommand of sorvane-dict. run throws sorvane::Error for every failure; main()
/// prints it and ends with status 2. A new subcommand is one more entry in commands().
struct Command {
    const char *name;
    /// The arguments as the usage text shows them, e.g. "IN OUT".
    const char *arguments;
    int argumentCount;
    void (*run)(const CommandContext &context);
};

const std::vector<Command> &commands();

/// The dictionary named by a path in a dataset named as the program's, so that messages are
/// the program's own; opened with filtering off, then filtered by `expression` when given.
std::unique_ptr<ClientDataSet> openDictionary(const QString &path, const QString &expression);

} // namespace sorvane::tools
