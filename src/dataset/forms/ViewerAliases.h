#pragma once

#include "dataset/forms/FileForm.h"
#include "dataset/forms/ViewerArticles.h"

#include <vector>

namespace sorvane::forms {

/// Another word that finds an article in a viewer: the headword folded for lookups, or one of
/// its inflected forms.
struct Alias {
    QString text;
    /// The article's place among the articles it was made for.
    std::size_t article;
};

/// The aliases of the viewers' articles. Readers have no morphology of their own, so a word met
/// inflected, written with ё as е or without its stress marks finds its entry only where the
/// dictionary lists it.
class ViewerAliases {
public:
    /// Per article, in article order: its headword folded where that differs from it, then the
    /// inflected forms options.inflectedForms gives (a Russian one also folded); each text once per
    /// article and never the headword itself. A form of two headwords is an alias of both articles.
    /// The headwords are Russian with options.reverse, German otherwise.
    static std::vector<Alias> build(const std::vector<Article> &articles,
                                    const ViewerOptions &options);
};

} // namespace sorvane::forms
