/*
 * Writes copies of a dictionary's content to new, uniquely named files in the recovery
 * directories, and finds such copies again later. save() gets the bytes from writtenContent() in
 * the form the write-back would use, and retries in the binary form with a "db" suffix when that
 * form throws. keep() names the copy once with copyName() and the current time, then tries each
 * entry of directories() in order until AtomicFile::write succeeds. latest() and rewriteCopies()
 * search the same directories using name patterns built the way copyName() builds names, so
 * writing and finding depend on one naming scheme.
 */
#include "dataset/RecoveryCopy.h"

#include "dataset/WrittenTable.h"
#include "dataset/forms/FormRegistry.h"
#include "system/AtomicFile.h"
#include "system/Clock.h"
#include "system/Error.h"
#include "system/ProgramFiles.h"
#include "system/RewriteMarker.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <optional>

namespace sorvane {

const QString RecoveryCopy::kRecovered = QStringLiteral("recovered");

namespace {

// A name in the directory that no file has yet: "-2", "-3" … before the suffix where needed.
QString freePath(const QString &directory, const QString &name)
{
    const QDir dir(directory);
    QString path = dir.absoluteFilePath(name);
    const QFileInfo info(name);
    // isSymLink() is checked too because exists() follows links, and a dangling link would
    // otherwise count as free. For example, if "words.recovered-20261211-103000.xml" is taken, the
    // next candidate is "words.recovered-20261211-103000-2.xml".
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = dir.absoluteFilePath(
            QStringLiteral("%1-%2.%3").arg(info.completeBaseName()).arg(n).arg(info.suffix()));
    return path;
}

} // namespace

QString RecoveryCopy::save(const QString &fileName, const RecordStore &store) noexcept
{
    using forms::FormRegistry;
    try {
        const forms::FileForm &form = FormRegistry::writeBackForm(fileName);
        try {
            return keep(fileName, kRecovered, writtenContent(store, form), directories());
        } catch (const Error &) {
            // Only a failure of the binary form ends the attempt. Any other form falls through to
            // the binary retry below, since the binary form holds every table.
            if (&form == &FormRegistry::binary())
                return {};
        }
        // The form of the name cannot hold the table; the binary one holds every table.
        return keep(fileName, kRecovered, writtenContent(store, FormRegistry::binary()),
                    directories(), QStringLiteral("db"));
    } catch (...) {
        // Nothing may escape a noexcept function. Any failure, including one in the binary retry,
        // yields the empty "no copy" result.
        return {};
    }
}

QString RecoveryCopy::keep(const QString &fileName, const QString &kind, const QByteArray &bytes,
                           const QStringList &directories, const QString &suffix)
{
    return keep(fileName, kind, AtomicFile::contentOf(bytes), directories, suffix);
}

QString RecoveryCopy::keep(const QString &fileName, const QString &kind,
                           const AtomicFile::Content &content, const QStringList &directories,
                           const QString &suffix)
{
    // The name and time are fixed once, so every directory tried receives the same name. Only
    // freePath() may add a "-n" to it.
    const QString name = copyName(fileName, kind, Clock::now(), suffix);
    for (const QString &directory : directories) {
        const QString path = freePath(directory, name);
        if (AtomicFile::write(path, content))
            return path;
    }
    return {};
}

QString RecoveryCopy::copyName(const QString &fileName, const QString &kind, const QDateTime &when,
                               const QString &suffix)
{
    const QFileInfo info(fileName);
    const QString base =
        info.completeBaseName().isEmpty() ? QStringLiteral("dictionary") : info.completeBaseName();
    // Precedence: a given suffix, then the file's own suffix, then "db". For example, an empty
    // file name with no suffix gives "dictionary.recovered-<time>.db".
    const QString ending = !suffix.isEmpty()         ? suffix
                           : info.suffix().isEmpty() ? QStringLiteral("db")
                                                     : info.suffix();
    return base + QLatin1Char('.') + kind + QLatin1Char('-') +
           when.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QLatin1Char('.') + ending;
}

QString RecoveryCopy::latest(const QString &fileName)
{
    const QFileInfo info(fileName);
    // The time in the name sorts as it reads, so the newest is the greatest name.
    const QString pattern = info.completeBaseName() + QLatin1Char('.') + kRecovered + "-*";
    QString newest;
    QString newestName;
    for (const QString &directory : directories()) {
        const QDir dir(directory);
        for (const QString &name : dir.entryList({pattern}, QDir::Files)) {
            // All matches share the prefix "<base>.recovered-", so the greatest name is the one
            // with the latest time, whichever directory it is in.
            if (name > newestName) {
                newestName = name;
                newest = dir.absoluteFilePath(name);
            }
        }
    }
    return newest;
}

QStringList RecoveryCopy::rewriteCopies(const QString &fileName)
{
    const std::optional<RewriteMarker> marker = RewriteMarker::find(fileName, directories());
    const QString pattern = QFileInfo(fileName).completeBaseName() + QStringLiteral(".rewrite-*");
    QStringList copies;
    for (const QString &directory : directories()) {
        const QDir dir(directory);
        for (const QString &name : dir.entryList({pattern}, QDir::Files)) {
            const QString path = dir.absoluteFilePath(name);
            // The copy that a rewrite marker still names is left out, because an interrupted
            // rewrite needs it for recovery.
            if (!marker || marker->copy != path)
                copies << path;
        }
    }
    return copies;
}

QStringList RecoveryCopy::directories()
{
    // The program's own directory is tried first; the system temporary directory is the fallback.
    return {ProgramFiles::directory(), QDir::tempPath()};
}

} // namespace sorvane
