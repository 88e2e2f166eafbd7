#pragma once

#include "dataset/LookupFolding.h"
#include "dataset/forms/ViewerArticles.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace sorvane::tools {

/// Finds the articles of a word as a dictionary viewer would with every alias of the exports:
/// the headword as written, else the folded headword, else a headword of which the word is an
/// inflected form, else the headwords that begin with it.
class WordLookup {
public:
    enum class Match { Exact, Folded, Inflected, Prefix, None };

    struct Result {
        Match match = Match::None;
        /// Places in the articles: those found, or with Match::Prefix those suggested.
        std::vector<std::size_t> articles;
    };

    /// The stems of a word, asked only when the headwords give nothing as written or folded.
    using Stems = std::function<QStringList(const QString &word)>;

    WordLookup(const std::vector<forms::Article> &articles, LookupFolding::Language language);

    /// At most `suggestions` headwords with Match::Prefix, in order of their folded text.
    Result find(const QString &word, const Stems &stems, int suggestions = 10) const;

private:
    std::vector<std::size_t> byFolding(const QStringList &words) const;

    const std::vector<forms::Article> &m_articles;
    LookupFolding::Language m_language;
    std::vector<QString> m_folded;
    QHash<QString, std::vector<std::size_t>> m_byFolded;
};

} // namespace sorvane::tools
