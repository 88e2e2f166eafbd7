#pragma once

#include <QString>

namespace sorvane {

/// Where the program's own files go: the settings file and the report. That is the directory
/// of the executable when it is writable (its permission bits grant writing, also for
/// root), otherwise the user's configuration directory for the program, so that an
/// installed program can still keep its settings.
class ProgramFiles {
public:
    static QString directory();
    /// Where the settings are written.
    static QString settingsPath();
    /// Where the settings are read: settingsPath(), or, while that file does not exist yet
    /// and the files go to the configuration directory, a CFG.ini beside the program, so
    /// that settings left beside an installed copy are not ignored.
    static QString settingsReadPath();
    static QString settingsReadPath(const QString &programDirectory);
    static QString reportPath();

    /// Puts the files into directory instead (tests); an empty directory restores the choice.
    static void setDirectory(const QString &directory);
    /// programDirectory when it is writable, otherwise the configuration directory, created
    /// when needed.
    static QString chooseDirectory(const QString &programDirectory);
};

} // namespace sorvane
