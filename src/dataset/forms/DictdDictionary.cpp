#include "dataset/forms/DictdDictionary.h"

#include "dataset/forms/ArticleCache.h"
#include "dataset/forms/Dictzip.h"
#include "dataset/forms/ViewerAliases.h"
#include "dataset/forms/ViewerArticles.h"
#include "dataset/forms/text/TextTableBuilder.h"
#include "system/Error.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <numeric>

namespace sorvane::forms {

namespace {

const QString kIndexError = QStringLiteral("The dictd index is damaged: ");
const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

[[noreturn]] void indexFault(qsizetype line, const QString &what)
{
    throw Error(QStringLiteral("%1line %2: %3").arg(kIndexError).arg(line).arg(what));
}

// number := { "A"-"Z" | "a"-"z" | "0"-"9" | "+" | "/" }, base 64, most significant first
qint64 parseNumber(QByteArrayView digits, qsizetype line)
{
    static const QByteArray alphabet(kDigits);
    if (digits.isEmpty() || digits.size() > 10)
        indexFault(line, QStringLiteral("a bad number \"%1\"").arg(QString::fromUtf8(digits)));
    qint64 n = 0;
    for (const char c : digits) {
        const qsizetype digit = alphabet.indexOf(c);
        if (digit < 0)
            indexFault(line, QStringLiteral("a bad number \"%1\"").arg(QString::fromUtf8(digits)));
        n = n * 64 + digit;
    }
    return n;
}

// headline := headword { " /" pronunciation "/" } [ " <" grammar ">" ]
QString headword(QStringView headline)
{
    qsizetype end = headline.size();
    for (const QStringView mark : {QStringView(u" /"), QStringView(u" <")}) {
        const qsizetype at = headline.indexOf(mark);
        if (at >= 0)
            end = std::min(end, at);
    }
    return headline.first(end).trimmed().toString();
}

// sense := [ number "." ] translation { separator translation } [ number "." ], where
// separator := "," | ";" and the trailing number starts the next sub-sense below
QString translations(QStringView senseLine)
{
    static const QRegularExpression leadingNumber(QStringLiteral("^\\s*\\d+\\.\\s*"));
    static const QRegularExpression trailingNumber(QStringLiteral("\\s+\\d+\\.\\s*$"));
    QString line = senseLine.toString();
    line.remove(leadingNumber).remove(trailingNumber);
    QString out;
    QChar pending; // the separator before the next translation
    qsizetype from = 0;
    for (qsizetype i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] != u',' && line[i] != u';')
            continue;
        const QString word = line.sliced(from, i - from).trimmed();
        if (!word.isEmpty()) {
            if (!out.isEmpty())
                out += pending + QLatin1Char(' ');
            out += word;
            pending = QChar();
        }
        if (i < line.size() && (pending.isNull() || line[i] == u';'))
            pending = line[i];
        from = i + 1;
    }
    return out;
}

// A line that starts a numbered sense: number "." blank
bool startsSense(QStringView line)
{
    const QStringView text = line.trimmed();
    qsizetype digits = 0;
    while (digits < text.size() && text[digits].isDigit())
        ++digits;
    return digits > 0 && digits < text.size() && text[digits] == u'.' &&
           (digits + 1 == text.size() || text[digits + 1].isSpace());
}

// entry := headline LF sense LF { explanation LF } { sense LF { explanation LF } }
// The first line after the headline is a sense, numbered or not; every later sense starts with
// its number. An explanation (in German) or a sense line holding only the number of a sub-sense
// translates nothing. The senses' translations in order, each once, joined with "; ".
bool readEntry(QStringView entry, QString &deu, QString &rus)
{
    const QList<QStringView> lines = entry.split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() < 2)
        return false;
    deu = headword(lines[0]);
    QStringList senses;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (i > 1 && !startsSense(lines[i]))
            continue;
        const QString sense = translations(lines[i]);
        if (!sense.isEmpty() && !senses.contains(sense))
            senses.append(sense);
    }
    rus = senses.join(QStringLiteral("; "));
    return !deu.isEmpty() && !rus.isEmpty();
}

bool isDatabaseEntry(QByteArrayView headword)
{
    return headword.startsWith("00database") || headword.startsWith("00-database");
}

bool isDigit64(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

void appendNumber(QByteArray &out, qint64 n)
{
    QByteArray digits;
    do {
        digits.prepend(kDigits[n % 64]);
        n /= 64;
    } while (n > 0);
    out.append(digits);
}

struct Entry {
    QString headword;
    QStringList lines;
    QByteArray key;
};

// One line of the index: the key the server compares and where the entry's text lies.
struct IndexLine {
    QByteArray key;
    qint64 offset = 0;
    qint64 length = 0;
};

// The aliases' lines, each pointing at its article's entry: as the server folds a query, so
// that an alias folding to its article's own key, or to one already written for it, is left
// out. Returns how many were added.
qsizetype appendAliasLines(std::vector<IndexLine> &index, const std::vector<Alias> &aliases,
                           const std::vector<IndexLine> &entryLines, std::size_t firstArticle)
{
    const qsizetype before = qsizetype(index.size());
    QSet<QByteArray> written;
    std::size_t article = std::size_t(-1);
    for (const Alias &alias : aliases) {
        const IndexLine &entry = entryLines[firstArticle + alias.article];
        if (alias.article != article) {
            article = alias.article;
            written = {entry.key};
        }
        QByteArray key = DictdDictionary::sortKey(alias.text);
        if (key.isEmpty() || written.contains(key))
            continue;
        written.insert(key);
        index.push_back({std::move(key), entry.offset, entry.length});
    }
    return qsizetype(index.size()) - before;
}

// index := { key TAB offset TAB length LF }
QByteArray writeIndex(const std::vector<IndexLine> &lines)
{
    QByteArray index;
    for (const IndexLine &line : lines) {
        index += line.key + '\t';
        appendNumber(index, line.offset);
        index += '\t';
        appendNumber(index, line.length);
        index += '\n';
    }
    return index;
}

// The database's entries the server shows: its name, where it comes from, and that its
// text is UTF-8.
std::vector<Entry> databaseEntries(const ViewerOptions &options)
{
    return {{QStringLiteral("00-database-short"), {options.name}, {}},
            {QStringLiteral("00-database-url"), {options.url}, {}},
            {QStringLiteral("00-database-utf8"), {}, {}}};
}

// index := { headword TAB offset TAB length LF }
// The table from the index text and the uncompressed dictionary text. A headword's later lines
// add the senses its record does not have yet, so Deu stays unique and no translation is lost.
TableData fromIndex(const QByteArray &index, const QByteArray &dict, DictdAccount &account)
{
    struct Record {
        QString deu;
        QStringList senses;
        qsizetype lineNumber;
    };
    std::vector<Record> records;
    QHash<QString, std::size_t> recordOf;
    account = {};
    ArticleCache<std::pair<QString, QString>> read(
        QStringLiteral("The dictd dictionary cannot be read: "));
    qsizetype lineNumber = 0;
    for (QByteArray line : index.split('\n')) {
        ++lineNumber;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() < 3)
            indexFault(lineNumber,
                       QStringLiteral("it does not hold a headword, offset and length"));
        if (isDatabaseEntry(parts[0])) {
            ++account.database;
            continue;
        }
        const qint64 offset = parseNumber(parts[1], lineNumber);
        const qint64 length = parseNumber(parts[2], lineNumber);
        if (offset > dict.size() || length > dict.size() - offset)
            indexFault(lineNumber,
                       QStringLiteral("the entry lies beyond the end of the dictionary"));
        // Deu and Rus, or nothing for an entry that gives no record; each article is read once.
        const auto [deu, rus] = read.at(offset, length, [&] {
            QString head, text;
            if (!readEntry(QString::fromUtf8(dict.sliced(offset, length)), head, text))
                return std::pair<QString, QString>();
            return std::pair(head, text);
        });
        if (deu.isEmpty()) {
            ++account.untranslated;
            continue;
        }
        const QStringList senses = rus.split(QStringLiteral("; "));
        const auto found = recordOf.constFind(deu);
        if (found == recordOf.constEnd()) {
            recordOf.insert(deu, records.size());
            records.push_back({deu, senses, lineNumber});
            continue;
        }
        ++account.merged;
        QStringList &kept = records[*found].senses;
        for (const QString &sense : senses) {
            if (!kept.contains(sense))
                kept.append(sense);
        }
    }
    text::TextTableBuilder builder({QStringLiteral("Deu"), QStringLiteral("Rus")}, kIndexError);
    for (const Record &record : records) {
        builder.addValue(record.deu);
        builder.addValue(record.senses.join(QStringLiteral("; ")));
        builder.endRow(record.lineNumber);
    }
    account.records = qsizetype(records.size());
    return builder.build();
}

} // namespace

bool DictdDictionary::detect(QByteArrayView bytes)
{
    // The first line of the index: headword TAB number TAB number
    const qsizetype end = bytes.indexOf('\n');
    QByteArrayView line = end < 0 ? bytes : bytes.first(end);
    if (line.endsWith('\r'))
        line.chop(1);
    const QList<QByteArray> parts = line.toByteArray().split('\t');
    const auto isNumber = [](const QByteArray &part) {
        return !part.isEmpty() && std::all_of(part.begin(), part.end(), isDigit64);
    };
    return parts.size() == 3 && !parts[0].isEmpty() && isNumber(parts[1]) && isNumber(parts[2]);
}

TableData DictdDictionary::read(const QByteArray &index, const SiblingReader &siblings)
{
    DictdAccount account;
    return read(index, siblings, account);
}

TableData DictdDictionary::read(const QByteArray &index, const SiblingReader &siblings,
                                DictdAccount &account)
{
    const QByteArray compressed = siblings(QStringLiteral(".dict.dz"), false);
    if (!compressed.isNull())
        return fromIndex(index, Dictzip::inflate(compressed), account);
    return fromIndex(index, siblings(QStringLiteral(".dict"), true), account);
}

FormFiles DictdDictionary::write(const TableData &table, const ViewerOptions &options)
{
    std::vector<Entry> entries = databaseEntries(options);
    const std::size_t firstArticle = entries.size();
    std::vector<Article> articles = ViewerArticles::build(table, options.reverse);
    const std::vector<Alias> aliases = ViewerAliases::build(articles, options);
    for (Article &article : articles)
        entries.push_back({std::move(article.headword), std::move(article.lines), {}});
    for (Entry &entry : entries)
        entry.key = sortKey(entry.headword);
    // Where each entry's text lies in the dictionary, in entry order.
    std::vector<IndexLine> lines(entries.size());
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&entries](std::size_t a, std::size_t b) {
        const Entry &x = entries[a];
        const Entry &y = entries[b];
        return x.key != y.key ? x.key < y.key : x.headword.toUtf8() < y.headword.toUtf8();
    });
    QByteArray dict;
    for (const std::size_t i : order) {
        const Entry &entry = entries[i];
        const qsizetype offset = dict.size();
        dict += entry.headword.toUtf8() + '\n';
        for (const QString &line : entry.lines)
            dict += "   " + line.toUtf8() + '\n';
        // The server folds the word looked up and compares it with the index as it is.
        lines[i] = {entry.key.isEmpty() ? entry.headword.toLower().toUtf8() : entry.key, offset,
                    dict.size() - offset};
    }
    std::vector<IndexLine> index;
    index.reserve(lines.size() + aliases.size());
    for (const std::size_t i : order)
        index.push_back(lines[i]);
    const qsizetype aliasLines = appendAliasLines(index, aliases, lines, firstArticle);
    std::stable_sort(index.begin() + qsizetype(lines.size()), index.end(),
                     [](const IndexLine &a, const IndexLine &b) { return a.key < b.key; });
    std::inplace_merge(index.begin(), index.begin() + qsizetype(lines.size()), index.end(),
                       [](const IndexLine &a, const IndexLine &b) { return a.key < b.key; });
    const QByteArray indexText = writeIndex(index);
    const QString note =
        aliasLines > 0
            ? QStringLiteral("(%1 lines for aliases: folded and inflected forms)").arg(aliasLines)
            : QString();
    if (options.plain)
        return {{QStringLiteral(".index"), indexText, note}, {QStringLiteral(".dict"), dict}};
    return {{QStringLiteral(".index"), indexText, note},
            {QStringLiteral(".dict.dz"), Dictzip::compress(dict)}};
}

QByteArray DictdDictionary::sortKey(const QString &headword)
{
    QString key;
    key.reserve(headword.size());
    for (const QChar c : headword.toLower()) {
        if (c.isLetterOrNumber() || c == u' ')
            key.append(c);
    }
    return key.toUtf8();
}

} // namespace sorvane::forms
