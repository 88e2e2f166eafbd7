/*
 * Makes the lookup aliases of viewer articles. Each article contributes its folded headword and
 * its inflected forms, along with folded Russian forms. Texts are deduplicated only within one
 * article, so one form can point to two articles.
 */
#include "dataset/forms/ViewerAliases.h"

#include "dataset/LookupFolding.h"

namespace sorvane::forms {

std::vector<Alias> ViewerAliases::build(const std::vector<Article> &articles,
                                        const ViewerOptions &options)
{
    // reverse means that the headwords are Russian.
    const auto language =
        options.reverse ? LookupFolding::Language::Russian : LookupFolding::Language::German;
    std::vector<Alias> aliases;
    for (std::size_t i = 0; i < articles.size(); ++i) {
        const QString &headword = articles[i].headword;
        QStringList texts{LookupFolding::fold(headword, language)};
        if (options.inflectedForms) {
            const bool russian = language == LookupFolding::Language::Russian;
            // A Russian headword is inflected without its stress marks.
            const QStringList forms =
                options.inflectedForms(russian ? LookupFolding::withoutStress(headword) : headword);
            for (const QString &form : forms) {
                texts.append(form);
                // A Russian form with ё is also met written with е.
                if (russian)
                    texts.append(LookupFolding::fold(form, language));
            }
        }
        QStringList written;
        for (const QString &text : texts) {
            // written is reset for each article, so duplicates are removed only within that
            // article. An empty or headword-equal text is skipped.
            if (text.isEmpty() || text == headword || written.contains(text))
                continue;
            written.append(text);
            aliases.push_back({text, i});
        }
    }
    return aliases;
}

} // namespace sorvane::forms
