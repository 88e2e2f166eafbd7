#pragma once

#include "morphology/AffixRules.h"
#include "morphology/StemList.h"

#include <QString>
#include <QStringList>
#include <memory>

class Hunspell;

namespace sorvane::morphology {

/// One language's hunspell dictionary: which words it knows, the stems of a word met in text,
/// suggestions for a word it does not know, and the inflected forms of a dictionary word, written
/// out from the suffix rules its flags name. Regular forms only: what the dictionary lists as a
/// word of its own (ging, шёл) is no form of another word here.
class Morphology {
public:
    ~Morphology();

    /// The dictionary of an affix and a word file; nullptr, with the reason in `why`, when they
    /// cannot be read.
    static std::unique_ptr<Morphology> open(const QString &affPath, const QString &dicPath,
                                            QString *why);

    /// The inflected forms of a word as the dictionary lists it (as written, else in lower
    /// case), each once and without the word itself; none for a word it does not list.
    QStringList forms(const QString &word) const;
    /// The dictionary words of which the word is a form, the word itself among them when listed.
    QStringList stems(const QString &word) const;
    bool isKnown(const QString &word) const;
    /// At most `count` known words close to the word, the closest first.
    QStringList suggestions(const QString &word, int count) const;

private:
    Morphology() = default;

    std::string encoded(const QString &word) const;
    QStringList decoded(const std::vector<std::string> &words) const;

    std::unique_ptr<Hunspell> m_hunspell;
    AffixRules m_rules;
    StemList m_stems;
    QString m_encoding;
};

} // namespace sorvane::morphology
