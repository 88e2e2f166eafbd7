/*
 * Resolves the paths of the program's own files. A directory set through setDirectory() wins;
 * otherwise chooseDirectory() picks the executable's directory when it is writable, else the
 * configuration location. settingsReadPath() can fall back to a CFG.ini beside the program.
 */
#include "system/ProgramFiles.h"

#include "system/WritePermission.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace sorvane {

namespace {

const QString kSettingsName = QStringLiteral("CFG.ini");

// A function-local static, built on first use; an empty value means no directory was set.
QString &overriddenDirectory()
{
    static QString directory;
    return directory;
}
} // namespace

QString ProgramFiles::directory()
{
    if (!overriddenDirectory().isEmpty())
        return overriddenDirectory();
    return chooseDirectory(QCoreApplication::applicationDirPath());
}

QString ProgramFiles::settingsPath()
{
    return QDir(directory()).filePath(kSettingsName);
}

QString ProgramFiles::settingsReadPath()
{
    // With a directory set, reading and writing use the same file, with no fallback.
    if (!overriddenDirectory().isEmpty())
        return settingsPath();
    return settingsReadPath(QCoreApplication::applicationDirPath());
}

QString ProgramFiles::settingsReadPath(const QString &programDirectory)
{
    const QString own = QDir(chooseDirectory(programDirectory)).filePath(kSettingsName);
    const QString beside = QDir(programDirectory).filePath(kSettingsName);
    // When the chosen directory is the program's own, own and beside name the same file and own is
    // returned.
    if (!QFileInfo::exists(own) && QFileInfo(beside).isFile())
        return beside;
    return own;
}

QString ProgramFiles::reportPath()
{
    return QDir(directory()).filePath(QStringLiteral("Отчёт.txt"));
}

void ProgramFiles::setDirectory(const QString &directory)
{
    overriddenDirectory() = directory;
}

QString ProgramFiles::chooseDirectory(const QString &programDirectory)
{
    const QFileInfo program(programDirectory);
    if (!programDirectory.isEmpty() && program.isDir() &&
        WritePermission::granted(program.absoluteFilePath()))
        return program.absoluteFilePath();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // A directory that cannot be made shows up as the write's own error at close.
    QDir().mkpath(config);
    return config;
}

} // namespace sorvane
