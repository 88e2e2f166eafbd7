#include "widgets/DesktopEntry.h"

#include <QFile>
#include <QStandardPaths>

#include <optional>

namespace sorvane {

namespace {

// A value of the entry file: "\s", "\n", "\t", "\r" and "\\" stand for a blank, a line
// break, a tab, a carriage return and a backslash.
QString unescapedValue(const QString &value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        const QChar next = value[++i];
        if (next == u's')
            text += u' ';
        else if (next == u'n')
            text += u'\n';
        else if (next == u't')
            text += u'\t';
        else if (next == u'r')
            text += u'\r';
        else
            text += next;
    }
    return text;
}

// command = argument { " " argument }
// argument = { plain-character | quoted }
// quoted = '"' { character | "\" ( '"' | "`" | "$" | "\" ) } '"'
// Returns nothing when a quote is not closed.
std::optional<QStringList> arguments(const QString &command)
{
    QStringList words;
    QString word;
    bool inWord = false;
    for (qsizetype i = 0; i < command.size(); ++i) {
        const QChar c = command[i];
        if (c == u' ') {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c != u'"') {
            word += c;
            continue;
        }
        for (++i; i < command.size() && command[i] != u'"'; ++i) {
            if (command[i] == u'\\' && i + 1 < command.size())
                ++i;
            word += command[i];
        }
        if (i == command.size())
            return std::nullopt;
    }
    if (inWord)
        words << word;
    return words;
}

// The field codes inside a word: %c is the name, %% a percent sign; others are dropped.
QString expandedWord(const QString &word, const QString &name)
{
    QString text;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (word[i] != u'%' || i + 1 == word.size()) {
            text += word[i];
            continue;
        }
        const QChar code = word[++i];
        if (code == u'%')
            text += u'%';
        else if (code == u'c')
            text += name;
    }
    return text;
}

} // namespace

DesktopEntry DesktopEntry::parse(const QByteArray &text)
{
    DesktopEntry entry;
    bool inGroup = false;
    for (const QByteArray &rawLine : text.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(u'[')) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inGroup || line.startsWith(u'#') || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = unescapedValue(line.mid(equals + 1).trimmed());
        if (key == QLatin1String("Exec"))
            entry.m_exec = value;
        else if (key == QLatin1String("Icon"))
            entry.m_icon = value;
        else if (key == QLatin1String("Name"))
            entry.m_name = value;
        else if (key == QLatin1String("Terminal"))
            entry.m_terminal = value == QLatin1String("true");
    }
    return entry;
}

DesktopEntry DesktopEntry::find(const QString &id)
{
    if (id.isEmpty())
        return {};
    QFile file(QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.readAll());
}

QStringList DesktopEntry::commandFor(const QString &filePath) const
{
    const std::optional<QStringList> words = arguments(m_exec);
    if (!words || words->isEmpty())
        return {};
    // The field codes standing alone: %f, %F, %u and %U take the file, %i the icon. A
    // program that names no file takes it at the end.
    QStringList command;
    bool fileGiven = false;
    for (const QString &word : *words) {
        if (word == QLatin1String("%f") || word == QLatin1String("%F") ||
            word == QLatin1String("%u") || word == QLatin1String("%U")) {
            command << filePath;
            fileGiven = true;
        } else if (word == QLatin1String("%i")) {
            if (!m_icon.isEmpty())
                command << QStringLiteral("--icon") << m_icon;
        } else if (const QString text = expandedWord(word, m_name); !text.isEmpty()) {
            command << text;
        }
    }
    if (!fileGiven)
        command << filePath;
    // A program for a terminal gets the desktop's terminal.
    if (m_terminal)
        command =
            QStringList{QStringLiteral("x-terminal-emulator"), QStringLiteral("-e")} + command;
    return command;
}

} // namespace sorvane
