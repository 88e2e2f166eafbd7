#pragma once

#include "morphology/Morphology.h"

#include <QString>
#include <memory>

namespace sorvane::morphology {

/// Where the system keeps the hunspell dictionaries of the two languages and which Debian
/// package installs each: the directories of DICPATH (separated by ":") where it is set,
/// /usr/share/hunspell otherwise.
class HunspellDictionaries {
public:
    enum class Language { German, Russian };

    /// The language's dictionary; nullptr, with the reason in `why` (naming the package to
    /// install), when it is not there or cannot be read.
    static std::unique_ptr<Morphology> open(Language language, QString *why);
    /// "hunspell-de-de", "hunspell-ru".
    static QString packageOf(Language language);
};

} // namespace sorvane::morphology
