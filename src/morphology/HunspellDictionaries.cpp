/*
 * Finds a language's .aff and .dic pair in the first search directory that holds both, and hands
 * the pair to Morphology::open. The directories come from DICPATH, or are /usr/share/hunspell when
 * it is unset.
 */
#include "morphology/HunspellDictionaries.h"

#include <QDir>
#include <QFileInfo>

namespace sorvane::morphology {

namespace {

QString nameOf(HunspellDictionaries::Language language)
{
    return language == HunspellDictionaries::Language::German ? QStringLiteral("de_DE")
                                                              : QStringLiteral("ru_RU");
}

QStringList searchPath()
{
    const QString path = qEnvironmentVariable("DICPATH");
    // An unset DICPATH gives a null string and so the default directory; empty pieces between
    // colons are dropped.
    return path.isNull() ? QStringList{QStringLiteral("/usr/share/hunspell")}
                         : path.split(u':', Qt::SkipEmptyParts);
}

} // namespace

std::unique_ptr<Morphology> HunspellDictionaries::open(Language language, QString *why)
{
    const QString name = nameOf(language);
    for (const QString &dir : searchPath()) {
        const QString base = QDir(dir).filePath(name);
        // Both files must exist, so a directory with only one of them is skipped. The first
        // directory holding both is used even if Morphology::open then fails there.
        if (QFileInfo(base + QStringLiteral(".aff")).isFile() &&
            QFileInfo(base + QStringLiteral(".dic")).isFile())
            return Morphology::open(base + QStringLiteral(".aff"), base + QStringLiteral(".dic"),
                                    why);
    }
    *why = QStringLiteral("the hunspell dictionary %1 is not installed (Debian package %2)")
               .arg(name, packageOf(language));
    return nullptr;
}

QString HunspellDictionaries::packageOf(Language language)
{
    return language == Language::German ? QStringLiteral("hunspell-de-de")
                                        : QStringLiteral("hunspell-ru");
}

} // namespace sorvane::morphology
