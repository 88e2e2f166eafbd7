/*
 * Implements the check and lookup commands. check opens the dictionary and loads a hunspell
 * dictionary for each chosen column. It splits each field of each record in the view into words
 * and writes a tab-separated row for every word hunspell does not know, with up to three
 * suggestions cached per column and word. It ends with NegativeAnswer when any word was unknown.
 * lookup builds viewer articles from the whole dictionary, asks WordLookup for the word with a
 * stems callback that opens hunspell when called, and prints the matching articles or prefix
 * suggestions as plain text or HTML.
 */
#include "tools/WordCommands.h"

#include "dataset/ClientDataSet.h"
#include "dataset/forms/ValueText.h"
#include "dataset/forms/ViewerArticles.h"
#include "morphology/HunspellDictionaries.h"
#include "tools/NegativeAnswer.h"
#include "tools/OpenDictionary.h"
#include "tools/Progress.h"
#include "tools/StandardStreams.h"
#include "tools/UsageError.h"
#include "tools/WordLookup.h"

#include <QHash>
#include <QUrl>

namespace sorvane::tools {

namespace {

using morphology::HunspellDictionaries;

// The records of the view as the viewers' articles.
std::vector<forms::Article> articlesOf(const ClientDataSet &dataSet, bool reverse)
{
    // Ids are collected row by row so that the articles keep the dataset's current order.
    std::vector<RecordId> ids;
    ids.reserve(std::size_t(dataSet.recordCount()));
    for (int row = 0; row < dataSet.recordCount(); ++row)
        ids.push_back(dataSet.recordIdAt(row));
    return forms::ViewerArticles::build(dataSet.data().copyInOrder(ids), reverse);
}

QString plainArticle(const forms::Article &article)
{
    // The headword stands on its own line and each article line is indented by three spaces;
    // lookup separates plain articles with a blank line.
    QString text = article.headword + u'\n';
    for (const QString &line : article.lines)
        text += QStringLiteral("   ") + line + u'\n';
    return text;
}

QString htmlArticle(const forms::Article &article)
{
    // Headword and lines are HTML-escaped, so markup characters in the dictionary show as text.
    QString html = QStringLiteral("<div class=\"sorvane-article\"><b>%1</b>")
                       .arg(article.headword.toHtmlEscaped());
    for (const QString &line : article.lines)
        html += QStringLiteral("<div>%1</div>").arg(line.toHtmlEscaped());
    return html + QStringLiteral("</div>\n");
}

// A viewer that takes HTML follows "bword:" links as lookups of the word.
QString htmlSuggestions(const std::vector<forms::Article> &articles,
                        const std::vector<std::size_t> &found)
{
    QStringList links;
    for (const std::size_t i : found) {
        const QString &word = articles[i].headword;
        // The href carries the word percent-encoded as UTF-8, so "Straße" becomes "Stra%C3%9Fe"
        // and spaces survive in the link; the visible text is the escaped headword.
        links.append(
            QStringLiteral("<a href=\"bword:%1\">%2</a>")
                .arg(QString::fromUtf8(QUrl::toPercentEncoding(word)), word.toHtmlEscaped()));
    }
    return QStringLiteral("<div class=\"sorvane-suggestions\">Did you mean: %1?</div>\n")
        .arg(links.join(QStringLiteral(", ")));
}

bool isWordLetter(QChar c)
{
    // Marks count inside a word, so combining marks such as stress accents keep a Russian word
    // whole.
    return c.isLetter() || c.isMark();
}

// words := { other } word { { other } word }
// word := letter { letter | mark | ( "-" | "'" | "’" ) letter }: "кто-то", "E-Mail" and
// "don't" are one word each
QStringList wordsOf(QStringView text)
{
    QStringList words;
    qsizetype i = 0;
    while (i < text.size()) {
        // Only a letter starts a word; marks, digits and punctuation before it are skipped.
        if (!text[i].isLetter()) {
            ++i;
            continue;
        }
        const qsizetype from = i;
        // A joiner counts only with a letter right after it. In "кто-то" the hyphen stays, while
        // in "Haus-" the trailing hyphen ends the word before it.
        while (i < text.size() && (isWordLetter(text[i]) ||
                                   ((text[i] == u'-' || text[i] == u'\'' || text[i] == u'’') &&
                                    i + 1 < text.size() && text[i + 1].isLetter())))
            ++i;
        words.append(text.sliced(from, i - from).toString());
    }
    return words;
}

// One column of the dictionary and the hunspell dictionary of its language.
struct CheckedColumn {
    QString name;
    int field;
    bool russian;
    // Each column owns its own hunspell dictionary, opened separately.
    std::unique_ptr<morphology::Morphology> language;
};

// What --column names: both columns, or one of them, by name in any case.
std::vector<CheckedColumn> checkedColumns(const CommandContext &context, const TableData &table)
{
    const QString only = context.options.value(QStringLiteral("column"));
    if (!only.isNull() && only.compare(u"Deu", Qt::CaseInsensitive) != 0 &&
        only.compare(u"Rus", Qt::CaseInsensitive) != 0)
        throw UsageError(QStringLiteral("--column takes Deu or Rus, not \"%1\"").arg(only));
    std::vector<CheckedColumn> columns;
    // Deu is handled before Rus, so the rows for one record list its German words first.
    for (const bool russian : {false, true}) {
        const QString name = russian ? QStringLiteral("Rus") : QStringLiteral("Deu");
        if (!only.isNull() && only.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const int field = table.findField(name);
        // A missing field is an error only for a column that --column does not exclude.
        if (field < 0)
            throw Error(QStringLiteral("The dictionary has no field \"%1\"").arg(name));
        QString why;
        auto language = HunspellDictionaries::open(russian ? HunspellDictionaries::Language::Russian
                                                           : HunspellDictionaries::Language::German,
                                                   &why);
        // A hunspell dictionary that is not installed stops the check instead of reporting every
        // word as unknown.
        if (!language)
            throw Error(QStringLiteral("Cannot check the %1 words: %2").arg(name, why));
        columns.push_back({name, field, russian, std::move(language)});
    }
    return columns;
}

// A word the dictionary knows, or one whose hyphenated parts it knows each.
bool isKnown(const morphology::Morphology &language, const QString &word)
{
    if (language.isKnown(word))
        return true;
    // Empty parts are dropped, so "Haus--Tür" splits into two parts. A word without a hyphen gives
    // one part and stays unknown.
    const QStringList parts = word.split(u'-', Qt::SkipEmptyParts);
    return parts.size() > 1 && std::all_of(parts.begin(), parts.end(), [&](const QString &part) {
               return language.isKnown(part);
           });
}

} // namespace

QList<QCommandLineOption> checkOptions()
{
    return {QCommandLineOption(QStringLiteral("column"),
                               QStringLiteral("Checks only this column's words."),
                               QStringLiteral("Deu|Rus")),
            CommonOptions::filter()};
}

void check(const CommandContext &context)
{
    const auto dataSet = openDictionary(
        context.arguments[0], context.options.value(QStringLiteral("filter")), context.progress);
    const TableData &table = dataSet->data();
    // --column is validated only inside this step, after the dictionary has already been read.
    context.progress.step(QStringLiteral("Loading the hunspell dictionaries"));
    const std::vector<CheckedColumn> columns = checkedColumns(context, table);
    context.progress.step(QStringLiteral("Checking"));
    // Suggestions cost most: each unknown word gets them once.
    QHash<QString, QString> suggestionsOf;
    QByteArray out = "Record\tField\tWord\tSuggestions\n";
    qint64 unknown = 0;
    qint64 records = 0;
    for (int row = 0; row < dataSet->recordCount(); ++row) {
        const RecordId id = dataSet->recordIdAt(row);
        bool suspect = false;
        for (const CheckedColumn &column : columns) {
            const QString text = forms::ValueText::fieldText(table, id, column.field);
            for (const QString &written : wordsOf(text)) {
                // Russian words are checked with their stress marks removed, but the row reports
                // the word as written.
                const QString word =
                    column.russian ? LookupFolding::withoutStress(written) : written;
                if (isKnown(*column.language, word))
                    continue;
                // The key holds the column as well as the word, since the same spelling may be
                // judged by either language's dictionary.
                const QString key = column.name + u'\t' + word;
                auto suggestions = suggestionsOf.constFind(key);
                if (suggestions == suggestionsOf.constEnd())
                    suggestions = suggestionsOf.insert(
                        key, column.language->suggestions(word, 3).join(QStringLiteral(", ")));
                // Record numbers count from 1 in the view's order, not by position in the
                // unfiltered table.
                out += QStringLiteral("%1\t%2\t%3\t%4\n")
                           .arg(row + 1)
                           .arg(column.name, written, *suggestions)
                           .toUtf8();
                ++unknown;
                suspect = true;
            }
        }
        // A record counts once, however many unknown words it holds.
        records += suspect ? 1 : 0;
        context.progress.advance(row + 1, dataSet->recordCount());
    }
    // The progress line is removed before the report, so the two do not mix on a shared terminal.
    context.progress.clear();
    StandardStreams::writeOutput(out);
    StandardStreams::writeError(
        QStringLiteral("sorvane-dict: %1 unknown words in %2 of %3 records\n")
            .arg(unknown)
            .arg(records)
            .arg(dataSet->recordCount())
            .toUtf8());
    // NegativeAnswer comes only after the full report and the summary have been written.
    if (unknown > 0)
        throw NegativeAnswer();
}

QList<QCommandLineOption> lookupOptions()
{
    return {QCommandLineOption(QStringLiteral("html"),
                               QStringLiteral("An HTML fragment for a dictionary viewer's "
                                              "program source; nothing, and status 0, when "
                                              "nothing is found.")),
            QCommandLineOption(QStringLiteral("reverse"),
                               QStringLiteral("Looks the word up among the Russian words, with "
                                              "the German words as their articles."))};
}

void lookup(const CommandContext &context)
{
    const bool html = context.options.isSet(QStringLiteral("html"));
    const bool reverse = context.options.isSet(QStringLiteral("reverse"));
    const QString &word = context.arguments[1];
    // A null filter: lookup always searches the whole dictionary.
    const auto dataSet = openDictionary(context.arguments[0], QString(), context.progress);
    const std::vector<forms::Article> articles = articlesOf(*dataSet, reverse);
    context.progress.clear();

    // The morphology only when the headwords give nothing as written or folded: it takes
    // longer to load than the dictionary.
    const auto stems = [reverse](const QString &w) {
        QString why;
        const auto language =
            HunspellDictionaries::open(reverse ? HunspellDictionaries::Language::Russian
                                               : HunspellDictionaries::Language::German,
                                       &why);
        // When the hunspell dictionary is missing, a warning is written and no stems are returned,
        // so the lookup goes on without inflection. The dictionary is opened anew on every call.
        if (!language) {
            StandardStreams::writeError(
                QStringLiteral("sorvane-dict: warning: no inflected forms: %1\n")
                    .arg(why)
                    .toUtf8());
            return QStringList();
        }
        return language->stems(w);
    };
    const WordLookup lookup(articles, reverse ? LookupFolding::Language::Russian
                                              : LookupFolding::Language::German);
    const WordLookup::Result result = lookup.find(word, stems);

    QString out;
    // A Prefix match is shown as a list of the headwords found, not as their articles.
    if (result.match == WordLookup::Match::Prefix) {
        if (html) {
            out = htmlSuggestions(articles, result.articles);
        } else {
            out = QStringLiteral("Did you mean:\n");
            for (const std::size_t i : result.articles)
                out += QStringLiteral("   ") + articles[i].headword + u'\n';
        }
    } else {
        for (const std::size_t i : result.articles) {
            // Plain articles are separated by a blank line; HTML ones are already separate divs.
            if (!out.isEmpty() && !html)
                out += u'\n';
            out += html ? htmlArticle(articles[i]) : plainArticle(articles[i]);
        }
    }
    StandardStreams::writeOutput(out.toUtf8());
    // A viewer shows every failure of its program as an error: in HTML, not found is no
    // output.
    const bool found =
        result.match != WordLookup::Match::Prefix && result.match != WordLookup::Match::None;
    // With --html a miss writes nothing to standard error and returns normally. In plain mode, a
    // miss still ends in NegativeAnswer even after the suggestions are printed.
    if (!found && !html) {
        StandardStreams::writeError(
            QStringLiteral("sorvane-dict: \"%1\" is not in the dictionary\n").arg(word).toUtf8());
        throw NegativeAnswer();
    }
}

} // namespace sorvane::tools
