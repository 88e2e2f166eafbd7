#pragma once

#include <QString>

namespace sorvane {

/// Where the program's own files go: the settings file and the report. That is the directory
/// of the executable when it is writable and the program is not installed there (a prefix
/// whose share/applications holds its desktop entry), otherwise the user's configuration
/// directory for the program, so that an installed program keeps its settings per user.
class ProgramFiles {
public:
    static QString directory();
    static QString settingsPath();
    static QString reportPath();

    /// Puts the files into directory instead (tests); an empty directory restores the choice.
    static void setDirectory(const QString &directory);
    /// programDirectory when it is writable and not an installed program's, otherwise the
    /// configuration directory, created when needed.
    static QString chooseDirectory(const QString &programDirectory);
};

} // namespace sorvane
