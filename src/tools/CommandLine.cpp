#include "tools/CommandLine.h"

#include "system/Error.h"
#include "tools/NegativeAnswer.h"
#include "tools/Progress.h"
#include "tools/StandardStreams.h"
#include "tools/UsageError.h"

#include <QCoreApplication>
#include <QSet>
#include <new>

namespace sorvane::tools {

namespace {

const QString kProgram = QStringLiteral("sorvane-dict");
const QString kHelpCommand = QStringLiteral("help");
constexpr int kLineWidth = 79;

QCommandLineOption helpOption()
{
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                              QStringLiteral("Shows this help."));
}

QCommandLineOption versionOption()
{
    return QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                              QStringLiteral("Shows the version."));
}

// " IN OUT"
QString argumentNames(const Command &command)
{
    QString text;
    for (const CommandArgument &argument : command.arguments)
        text += u' ' + argument.name;
    return text;
}

QString synopsis(const Command &command)
{
    return command.name + argumentNames(command);
}

QString usageLine(const Command *command)
{
    if (!command)
        return QStringLiteral("Usage: %1 [options] COMMAND [ARGUMENTS]").arg(kProgram);
    return QStringLiteral("Usage: %1 %2 [options]").arg(kProgram, command->name) +
           argumentNames(*command);
}

// Qt's help text of a parser, without its usage line, which names the program by its path.
QString helpBody(const QCommandLineParser &parser)
{
    const QString text = parser.helpText();
    return text.mid(text.indexOf(u'\n') + 1);
}

// Words of a text in lines of at most kLineWidth characters, each after `indent` blanks; the
// first line goes on after `lead`, which is at most indent long.
QString wrapped(const QString &lead, const QString &text, int indent)
{
    QString result = lead.leftJustified(indent);
    int column = indent;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (column > indent && column + 1 + word.size() > kLineWidth) {
            result += u'\n' + QString(indent, u' ');
            column = indent;
        } else if (column > indent) {
            result += u' ';
            ++column;
        }
        result += word;
        column += int(word.size());
    }
    return result + u'\n';
}

void printError(const QString &message)
{
    StandardStreams::writeError((kProgram + QStringLiteral(": ") + message + u'\n').toUtf8());
}

// The option of `options` that a word names ("--count", "--filter=x", "-f"), or nullptr.
const QCommandLineOption *optionNamed(const QString &word, const QList<QCommandLineOption> &options)
{
    const qsizetype dashes = word.startsWith(QStringLiteral("--")) ? 2 : 1;
    const QString name = word.mid(dashes).section(u'=', 0, 0);
    for (const QCommandLineOption &option : options) {
        if (option.names().contains(name))
            return &option;
    }
    return nullptr;
}

/// A command line whose expression argument was taken out before the options are parsed.
struct DashedExpression {
    QStringList arguments; ///< the command line without the expression
    QString expression;
    qsizetype position = -1; ///< among the command's arguments; -1 when none was taken out
};

// A filter expression may begin with "-" ("-3 < Deu"), which the option parser would read
// as a row of unknown one-letter options. Where a command's last argument is an expression
// and the arguments before it are given, a word there that names none of the command's
// options is that expression. "--" before it is still understood.
DashedExpression takeDashedExpression(const QStringList &arguments, const Command &command,
                                      const QList<QCommandLineOption> &options)
{
    DashedExpression taken{arguments, QString()};
    if (command.arguments.isEmpty() || command.arguments.last().name != QLatin1String("EXPR"))
        return taken;
    // The command's name and the arguments before the expression.
    const qsizetype wordsBefore = command.arguments.size();
    qsizetype words = 0;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &word = arguments[i];
        if (word == QLatin1String("--"))
            break;
        if (word.size() < 2 || !word.startsWith(u'-')) {
            ++words;
            continue;
        }
        if (const QCommandLineOption *option = optionNamed(word, options)) {
            if (!option->valueName().isEmpty() && !word.contains(u'='))
                ++i; // its value
        } else if (words == wordsBefore) {
            taken.arguments.removeAt(i);
            taken.expression = word;
            taken.position = wordsBefore - 1;
            break;
        }
    }
    return taken;
}

int print(const QString &text)
{
    try {
        StandardStreams::writeOutput(text.toUtf8());
    } catch (const Error &e) {
        printError(e.message());
        return CommandLine::Failure;
    }
    return CommandLine::Success;
}

} // namespace

CommandLine::CommandLine(const std::vector<Command> &commands) : m_commands(commands) {}

int CommandLine::run(const QStringList &arguments) const
{
    // The command is the first argument that is not an option; every command's options are
    // known here so that their values are passed over.
    QCommandLineParser finder;
    // What follows the command is the command's to parse.
    finder.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    finder.addOptions({helpOption(), versionOption()});
    QSet<QString> known;
    for (const Command &command : m_commands) {
        for (const QCommandLineOption &option : command.options) {
            if (!known.contains(option.names().first()))
                finder.addOption(option);
            known.insert(option.names().first());
        }
    }
    if (!finder.parse(arguments)) {
        // The command's usage line helps most, if one of the words names a command.
        const Command *named = nullptr;
        for (qsizetype i = 1; i < arguments.size() && !named; ++i)
            named = find(arguments[i]);
        return usageError(finder.errorText(), named);
    }
    const QStringList words = finder.positionalArguments();
    if (words.isEmpty()) {
        if (finder.isSet(QStringLiteral("help")))
            return print(help());
        if (finder.isSet(QStringLiteral("version")))
            return print(kProgram + u' ' + QCoreApplication::applicationVersion() + u'\n');
        return usageError(QStringLiteral("No command given."), nullptr);
    }
    if (words.first() == kHelpCommand)
        return runHelp(words.mid(1));
    const Command *command = find(words.first());
    if (!command)
        return usageError(QStringLiteral("Unknown command '%1'.").arg(words.first()), nullptr);

    QCommandLineParser parser;
    const QList<QCommandLineOption> options = QList{helpOption()} + command->options;
    parser.addOptions(options);
    const DashedExpression dashed = takeDashedExpression(arguments, *command, options);
    if (!parser.parse(dashed.arguments))
        return usageError(parser.errorText(), command);
    if (parser.isSet(QStringLiteral("help")))
        return print(help(*command));
    QStringList values = parser.positionalArguments().mid(1);
    if (dashed.position >= 0)
        values.insert(dashed.position, dashed.expression);
    if (values.size() < command->arguments.size())
        return usageError(
            QStringLiteral("Missing argument %1.").arg(command->arguments[values.size()].name),
            command);
    if (values.size() > command->arguments.size())
        return usageError(
            QStringLiteral("Unexpected argument '%1'.").arg(values[command->arguments.size()]),
            command);

    Progress progress;
    try {
        command->run({values, parser, progress});
    } catch (const UsageError &e) {
        progress.clear();
        return usageError(e.message(), command);
    } catch (const NegativeAnswer &) {
        progress.clear();
        return Failure;
    } catch (const Error &e) {
        progress.clear();
        printError(e.message());
        return Failure;
    } catch (const std::bad_alloc &) {
        // Inputs are bounded, but the machine may have less memory than their ceiling needs.
        progress.clear();
        printError(QStringLiteral("There is not enough memory for the command"));
        return Failure;
    }
    return Success;
}

QString CommandLine::help() const
{
    int indent = 0;
    for (const Command &command : m_commands)
        indent = qMax(indent, int(synopsis(command).size()));
    indent += 4;
    QString commandList;
    for (const Command &command : m_commands)
        commandList += wrapped(QStringLiteral("  ") + synopsis(command), command.summary, indent);
    commandList += wrapped(QStringLiteral("  help [COMMAND]"),
                           QStringLiteral("Shows this help, or a command's."), indent);

    QCommandLineParser parser;
    parser.addOptions({helpOption(), versionOption()});
    return usageLine(nullptr) + u'\n' +
           QStringLiteral("Makes, converts and inspects the dictionary files of Sorvane.\n\n"
                          "Commands:\n") +
           commandList + helpBody(parser) + u'\n' +
           wrapped(QString(),
                   QStringLiteral("A file name - stands for standard input or "
                                  "output. \"%1 help COMMAND\" shows a command's "
                                  "arguments and options.")
                       .arg(kProgram),
                   0) +
           u'\n' +
           QStringLiteral("Exit status:\n"
                          "  0  the command succeeded\n"
                          "  1  the command failed; the message on standard error says why\n"
                          "  2  the command line is wrong; the usage line follows the message\n");
}

QString CommandLine::help(const Command &command) const
{
    QCommandLineParser parser;
    parser.setApplicationDescription(wrapped(QString(), command.summary, 0).chopped(1));
    parser.addOption(helpOption());
    parser.addOptions(command.options);
    for (const CommandArgument &argument : command.arguments)
        parser.addPositionalArgument(argument.name, argument.description);
    return usageLine(&command) + u'\n' + helpBody(parser);
}

const Command *CommandLine::find(const QString &name) const
{
    for (const Command &command : m_commands) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

// help [COMMAND]
int CommandLine::runHelp(const QStringList &topics) const
{
    if (topics.isEmpty())
        return print(help());
    if (topics.size() > 1)
        return usageError(QStringLiteral("Unexpected argument '%1'.").arg(topics[1]), nullptr);
    const Command *command = find(topics.first());
    if (!command)
        return usageError(QStringLiteral("Unknown command '%1'.").arg(topics.first()), nullptr);
    return print(help(*command));
}

int CommandLine::usageError(const QString &message, const Command *command) const
{
    printError(message);
    StandardStreams::writeError((usageLine(command) + u'\n').toUtf8());
    return UsageFailure;
}

} // namespace sorvane::tools
