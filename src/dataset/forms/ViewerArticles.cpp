/*
 * Turns a Deu/Rus table into headword articles for the dictionary viewers, and turns articles back
 * into such a table. build walks the live records once; a hash from headword to article index
 * merges records with the same headword and keeps articles in first-seen order. toTable makes two
 * passes over the articles: the first measures the row count and text sizes, and the second fills
 * a table reserved from those numbers. linesOf splits an article's text into simplified, non-empty
 * lines.
 */
#include "dataset/forms/ViewerArticles.h"

#include "dataset/forms/ValueText.h"
#include "system/Error.h"

#include <QHash>
#include <algorithm>
#include <climits>

namespace sorvane::forms {

namespace {

int requiredField(const TableData &table, const QString &name)
{
    const int field = table.findField(name);
    // A missing field stops the whole build, since neither direction works without both columns.
    if (field < 0)
        throw Error(QStringLiteral("The dictionary has no field \"%1\"").arg(name));
    return field;
}

// words := word { ( "," | ";" ) word }, a separator inside parentheses being part of a word
QStringList wordsOf(const QString &value)
{
    QStringList words;
    int depth = 0;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= value.size(); ++i) {
        // A virtual "," past the end flushes the last word. The i == value.size() test lets it
        // split even inside an unclosed parenthesis, so "a (b, c" gives the single word "a (b, c".
        const QChar c = i < value.size() ? value[i] : QChar(u',');
        if (c == u'(')
            ++depth;
        else if (c == u')' && depth > 0)
            --depth;
        else if ((c == u',' || c == u';') && (depth == 0 || i == value.size())) {
            const QString word = value.sliced(from, i - from).simplified();
            if (!word.isEmpty())
                words.append(word);
            // The next word starts after the separator.
            from = i + 1;
        }
    }
    return words;
}

} // namespace

std::vector<Article> ViewerArticles::build(const TableData &table, bool reverse)
{
    const int deu = requiredField(table, QStringLiteral("Deu"));
    const int rus = requiredField(table, QStringLiteral("Rus"));
    // reverse swaps the roles of the two columns: the Rus values become headwords and the Deu
    // values become lines.
    const int headField = reverse ? rus : deu;
    const int lineField = reverse ? deu : rus;
    std::vector<Article> articles;
    QHash<QString, std::size_t> articleOf;
    for (RecordId id = 0; id < table.idCount(); ++id) {
        if (table.isDeleted(id))
            continue;
        // A null field gives a null QString, which produces no headword or line. A value with no
        // text form throws through fieldText.
        const QString head = ValueText::fieldText(table, id, headField);
        // The line is simplified once and shared by every headword that this record lists.
        const QString line = ValueText::fieldText(table, id, lineField).simplified();
        // Only Russian values are split into words; a German value stays a single headword. For
        // example, "дом (здание); изба" gives "дом (здание)" and "изба".
        const QStringList headwords = reverse ? wordsOf(head) : QStringList{head.simplified()};
        for (const QString &headword : headwords) {
            if (headword.isEmpty())
                continue;
            auto found = articleOf.constFind(headword);
            if (found == articleOf.constEnd()) {
                // The index is recorded before push_back, so it equals the new article's position.
                found = articleOf.insert(headword, articles.size());
                articles.push_back({headword, {}});
            }
            // The reference is taken after any push_back. Taking it earlier could leave it
            // pointing into storage that the vector has since reallocated.
            QStringList &lines = articles[*found].lines;
            if (!line.isEmpty() && !lines.contains(line))
                lines.append(line);
        }
    }
    return articles;
}

TableData ViewerArticles::toTable(const std::vector<Article> &articles)
{
    // Entries share their articles' lines, so the table can be far larger than what was
    // read: it is measured first and built in place, never held twice.
    const QStringList noLines{QString()};
    // noLines holds one empty line, so an article without lines still yields one record.
    const auto linesOf = [&noLines](const Article &article) -> const QStringList & {
        return article.lines.isEmpty() ? noLines : article.lines;
    };
    RecordId rows = 0;
    std::size_t units[2] = {0, 0};
    // Widths start at 1, so a field's width is never zero even when all its texts are empty.
    int widths[2] = {1, 1};
    for (const Article &article : articles) {
        for (const QString &line : linesOf(article)) {
            ++rows;
            units[0] += std::size_t(article.headword.size());
            units[1] += std::size_t(line.size());
            // Text lengths are clamped to INT_MAX because a field width is an int.
            widths[0] =
                std::max(widths[0], int(std::min<qsizetype>(article.headword.size(), INT_MAX)));
            widths[1] = std::max(widths[1], int(std::min<qsizetype>(line.size(), INT_MAX)));
        }
    }
    TableData table(FieldDefs{{QStringLiteral("Deu"), FieldType::String, widths[0]},
                              {QStringLiteral("Rus"), FieldType::String, widths[1]}});
    // The table is reserved for every row and for the larger of the two columns' character totals
    // before any record is added.
    table.reserve(rows, std::max(units[0], units[1]));
    for (const Article &article : articles) {
        for (const QString &line : linesOf(article)) {
            const RecordId id = table.appendRecord();
            // Field 0 is Deu and field 1 is Rus, in the order the FieldDefs above list them.
            table.setText(id, 0, article.headword);
            table.setText(id, 1, line);
        }
    }
    return table;
}

QStringList ViewerArticles::linesOf(QStringView text)
{
    QStringList lines;
    // Lines are split only at "\n". A trailing "\r" is whitespace, so simplified removes it.
    for (const QStringView line : text.split(u'\n')) {
        const QString simplified = line.toString().simplified();
        if (!simplified.isEmpty())
            lines.append(simplified);
    }
    return lines;
}

} // namespace sorvane::forms
