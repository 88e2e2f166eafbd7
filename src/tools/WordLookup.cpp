/*
 * Finds a word's articles in up to four passes, each tried only when the previous one finds
 * nothing: the exact headword, the folded headword, the folded stems of the word, then folded
 * headwords that begin with it. The constructor folds every headword once and indexes the results,
 * so the later passes look up instead of folding again.
 */
#include "tools/WordLookup.h"

#include <algorithm>

namespace sorvane::tools {

WordLookup::WordLookup(const std::vector<forms::Article> &articles,
                       LookupFolding::Language language)
    : m_articles(articles), m_language(language)
{
    m_folded.reserve(articles.size());
    for (std::size_t i = 0; i < articles.size(); ++i) {
        m_folded.push_back(LookupFolding::fold(articles[i].headword, language));
        // m_folded[i] is article i's folded headword, and m_byFolded lists the places of each
        // folded text in ascending order, so headwords that fold alike share one entry.
        m_byFolded[m_folded.back()].push_back(i);
    }
}

WordLookup::Result WordLookup::find(const QString &word, const Stems &stems, int suggestions) const
{
    // The exact pass compares against the simplified word: outer blanks are dropped and inner runs
    // of whitespace become one space.
    const QString wanted = word.simplified();
    Result result;
    for (std::size_t i = 0; i < m_articles.size(); ++i) {
        if (m_articles[i].headword == wanted)
            result.articles.push_back(i);
    }
    if (!result.articles.empty()) {
        result.match = Match::Exact;
        return result;
    }
    result.articles = byFolding({wanted});
    if (!result.articles.empty()) {
        result.match = Match::Folded;
        return result;
    }
    if (stems) {
        // Stress marks are stripped before the stems callback is asked; the stems it returns are
        // then folded like headwords.
        result.articles = byFolding(stems(LookupFolding::withoutStress(wanted)));
        if (!result.articles.empty()) {
            result.match = Match::Inflected;
            return result;
        }
    }
    const QString prefix = LookupFolding::fold(wanted, m_language);
    std::vector<std::size_t> begins;
    for (std::size_t i = 0; i < m_folded.size(); ++i) {
        // An empty folded word suggests nothing rather than every headword.
        if (!prefix.isEmpty() && m_folded[i].startsWith(prefix))
            begins.push_back(i);
    }
    std::sort(begins.begin(), begins.end(), [this](std::size_t a, std::size_t b) {
        return m_folded[a] != m_folded[b] ? m_folded[a] < m_folded[b]
                                          : m_articles[a].headword < m_articles[b].headword;
    });
    // A negative suggestions count is taken as zero, which leaves begins empty and so gives
    // Match::None.
    begins.resize(std::min(begins.size(), std::size_t(std::max(suggestions, 0))));
    result.match = begins.empty() ? Match::None : Match::Prefix;
    result.articles = std::move(begins);
    return result;
}

// The articles whose folded headword is one of the words folded, each once, in article order.
std::vector<std::size_t> WordLookup::byFolding(const QStringList &words) const
{
    std::vector<std::size_t> found;
    for (const QString &word : words) {
        const auto articles = m_byFolded.constFind(LookupFolding::fold(word, m_language));
        if (articles != m_byFolded.constEnd())
            found.insert(found.end(), articles->begin(), articles->end());
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

} // namespace sorvane::tools
