#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace sorvane::morphology {

/// The suffix rules of a hunspell affix file and the flags that tie a rule to compounding: what
/// it takes to write out the inflected forms of a dictionary word from the flags it carries.
/// Prefixes are not read: in the German and Russian dictionaries they make other words (un-,
/// ver-) or compound parts, not inflected forms. Flag aliases (AF) are not read either; no
/// Debian German or Russian dictionary uses them.
class AffixRules {
public:
    /// One position of a rule's condition: a set of letters, or every letter but those.
    struct ConditionElement {
        QString letters;
        bool negated = false;
    };

    struct Suffix {
        QString strip;
        QString add;
        /// Matched against the end of the word before its strip is taken off.
        std::vector<ConditionElement> condition;
        /// Set when the form only serves inside compounds.
        bool compoundOnly = false;
    };

    /// The rules of an affix file's text.
    static AffixRules parse(QStringView text);

    /// A .dic entry's flags one by one, as the file's FLAG line says they are written.
    QStringList flagsOf(QStringView flags) const;
    /// The suffixes of a flag; empty for a flag without suffix rules.
    const std::vector<Suffix> &suffixes(const QString &flag) const;
    /// Whether a word with these flags is no word of its own (forbidden, only in compounds).
    bool excludesWord(const QStringList &flags) const;

    /// The form the suffix makes of the word, or a null string when its strip or its
    /// condition does not fit the word.
    static QString apply(const Suffix &suffix, QStringView word);

private:
    enum class FlagKind { Char, Long, Number };

    void readLine(const QStringList &fields);
    void readSuffix(const QStringList &fields);

    FlagKind m_flagKind = FlagKind::Char;
    QHash<QString, std::vector<Suffix>> m_suffixes;
    /// Flags that put a form inside compounds only, or make it no word on its own.
    QSet<QString> m_compoundFlags;
    QSet<QString> m_excludingFlags;
};

} // namespace sorvane::morphology
