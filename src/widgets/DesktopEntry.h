#pragma once

#include <QString>
#include <QStringList>

namespace sorvane {

/// A program as the desktop's entry file for it describes it: the command line of the
/// `Exec` key of its "Desktop Entry" group, its icon and name, and whether it runs in a
/// terminal. It gives the command that opens a file with that program.
class DesktopEntry {
public:
    /// Reads an entry file's text; an entry without `Exec` is not valid.
    static DesktopEntry parse(const QByteArray &text);
    /// The entry of a desktop file id ("org.example.Editor.desktop") from the applications
    /// directories of the user and the system; an invalid entry where there is none.
    static DesktopEntry find(const QString &id);

    bool isValid() const { return !m_exec.isEmpty(); }

    /// The program and its arguments that open `filePath`; empty when the command line of
    /// the entry cannot be read.
    QStringList commandFor(const QString &filePath) const;

private:
    QString m_exec;
    QString m_icon;
    QString m_name;
    bool m_terminal = false;
};

} // namespace sorvane
