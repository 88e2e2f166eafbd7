#pragma once

#include <QString>
#include <QStringView>

namespace sorvane {

/// The one folding of words for lookups: a word found in running text and a headword as the
/// dictionary stores it fold to the same key. Letter case by the filter's case folding; on the
/// Russian side also the stress marks taken out (combining acute U+0301 and grave U+0300) and
/// ё read as е, as most Russian text writes it. Nothing else: removing every mark would make
/// й an и, and a German user looks up "Bär", not "Bar", so the German side folds case only.
/// Stored words never change; the key is for finding them.
class LookupFolding {
public:
    enum class Language { German, Russian };

    static QString fold(QStringView word, Language language);
    /// The word with its stress marks taken out and nothing else changed: as a spelling
    /// dictionary lists it.
    static QString withoutStress(QStringView word);
};

} // namespace sorvane
