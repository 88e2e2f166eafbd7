#include "widgets/Shell.h"

#include "widgets/DesktopEntry.h"

#include <QDesktopServices>
#include <QProcess>

namespace sorvane {

namespace {

Shell *g_instance = nullptr;

// The desktop file id of the program the desktop associates with plain text; empty when
// the desktop does not say.
QString plainTextEditor()
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/plain")});
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit ||
        query.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(query.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
}

} // namespace

void Shell::open(const QString &address)
{
    QDesktopServices::openUrl(addressUrl(address));
}

void Shell::edit(const QString &filePath)
{
    // The desktop's opener chooses by the file's content, and an empty file has none it
    // knows: the text file goes to the editor associated with plain text. Where the desktop
    // names none, or it cannot be started, the opener is asked all the same.
    const QStringList command = DesktopEntry::find(plainTextEditor()).commandFor(filePath);
    if (command.isEmpty() || !QProcess::startDetached(command.first(), command.mid(1)))
        QDesktopServices::openUrl(QUrl::fromLocalFile(filePath));
}

QUrl Shell::addressUrl(const QString &address)
{
    return QUrl::fromUserInput(address);
}

Shell &Shell::instance()
{
    static Shell desktop;
    return g_instance ? *g_instance : desktop;
}

void Shell::setInstance(Shell *shell)
{
    g_instance = shell;
}

} // namespace sorvane
