#include "dataset/forms/ViewerArticles.h"

#include "dataset/forms/packet/ValueText.h"
#include "dataset/forms/text/TextTableBuilder.h"
#include "system/Error.h"

#include <QHash>

namespace sorvane::forms {

namespace {

int requiredField(const TableData &table, const QString &name)
{
    const int field = table.findField(name);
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
        const QChar c = i < value.size() ? value[i] : QChar(u',');
        if (c == u'(')
            ++depth;
        else if (c == u')' && depth > 0)
            --depth;
        else if ((c == u',' || c == u';') && (depth == 0 || i == value.size())) {
            const QString word = value.sliced(from, i - from).simplified();
            if (!word.isEmpty())
                words.append(word);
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
    const int headField = reverse ? rus : deu;
    const int lineField = reverse ? deu : rus;
    std::vector<Article> articles;
    QHash<QString, std::size_t> articleOf;
    for (RecordId id = 0; id < table.idCount(); ++id) {
        if (table.isDeleted(id))
            continue;
        const QString head = packet::ValueText::fieldText(table, id, headField);
        const QString line = packet::ValueText::fieldText(table, id, lineField).simplified();
        const QStringList headwords = reverse ? wordsOf(head) : QStringList{head.simplified()};
        for (const QString &headword : headwords) {
            if (headword.isEmpty())
                continue;
            auto found = articleOf.constFind(headword);
            if (found == articleOf.constEnd()) {
                found = articleOf.insert(headword, articles.size());
                articles.push_back({headword, {}});
            }
            QStringList &lines = articles[*found].lines;
            if (!line.isEmpty() && !lines.contains(line))
                lines.append(line);
        }
    }
    return articles;
}

TableData ViewerArticles::toTable(const std::vector<Article> &articles, const QString &errorPrefix)
{
    text::TextTableBuilder builder({QStringLiteral("Deu"), QStringLiteral("Rus")}, errorPrefix);
    qsizetype row = 0;
    for (const Article &article : articles) {
        const QStringList lines =
            article.lines.isEmpty() ? QStringList{QStringLiteral("")} : article.lines;
        for (const QString &line : lines) {
            builder.addValue(article.headword);
            builder.addValue(line);
            builder.endRow(++row);
        }
    }
    return builder.build();
}

QStringList ViewerArticles::linesOf(QStringView text)
{
    QStringList lines;
    for (const QStringView line : text.split(u'\n')) {
        const QString simplified = line.toString().simplified();
        if (!simplified.isEmpty())
            lines.append(simplified);
    }
    return lines;
}

} // namespace sorvane::forms
