/*
 * Reads and writes StarDict dictionaries. To read, it parses the .ifo keys and loads the .idx (or
 * inflates .idx.gz) and the .dict.dz or .dict. It checks the sizes and counts the .ifo gives, then
 * walks the index, decoding each article's fields into text lines. To write, it turns the table
 * into articles, sorts their UTF-8 headwords with headwordLess, and concatenates the article texts
 * into the .dict while recording each offset and size in the .idx. It turns the aliases into a
 * .syn that points at index places, then adds the .ifo describing the result. headwordLess sets
 * the order of both the .idx and the .syn.
 */
#include "dataset/forms/StarDictDictionary.h"

#include "dataset/forms/ArticleCache.h"
#include "dataset/forms/Dictzip.h"
#include "dataset/forms/ViewerAliases.h"
#include "dataset/forms/ViewerArticles.h"
#include "system/Error.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QtEndian>
#include <algorithm>

namespace sorvane::forms {

namespace {

// Every .ifo starts with this line: detect looks for it, readDescription requires it as the first
// line after trimming, and description writes it.
const QByteArray kMagic = "StarDict's dict ifo file";
// Every read failure message starts with this, through fail and through ArticleCache.
const QString kError = QStringLiteral("The StarDict dictionary cannot be read: ");
// A headword in the index is shorter than this many bytes.
constexpr qsizetype kMaxHeadword = 256;

[[noreturn]] void fail(const QString &what)
{
    throw Error(kError + what);
}

// Only A to Z are folded, so the bytes of UTF-8 multibyte sequences (0x80 and above) and non-ASCII
// letters stay as they are.
char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

void appendBe32(QByteArray &out, quint32 value)
{
    // Example: 300 becomes the bytes 00 00 01 2C.
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

QByteArray description(const QString &name, qsizetype wordCount, qsizetype indexSize,
                       qsizetype aliasCount)
{
    QByteArray ifo = kMagic + '\n';
    ifo += "version=2.4.2\n";
    ifo += "wordcount=" + QByteArray::number(wordCount) + '\n';
    // synwordcount appears only when aliases exist, just as write adds a .syn only then.
    if (aliasCount > 0)
        ifo += "synwordcount=" + QByteArray::number(aliasCount) + '\n';
    ifo += "idxfilesize=" + QByteArray::number(indexSize) + '\n';
    // simplified() turns line breaks in the name into spaces, so the name cannot break the
    // one-key-per-line layout.
    ifo += "bookname=" + name.simplified().toUtf8() + '\n';
    ifo += "sametypesequence=m\n";
    return ifo;
}

// ifo := magic LF { key "=" value LF }
QHash<QByteArray, QByteArray> readDescription(const QByteArray &bytes)
{
    // Trimming each line also drops a CR from CRLF line ends. A trailing line feed gives an empty
    // last line, which is skipped like any line without a key before "=". A repeated key keeps its
    // last value.
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != kMagic)
        fail(QStringLiteral("the .ifo file does not describe a StarDict dictionary"));
    QHash<QByteArray, QByteArray> keys;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            keys.insert(line.first(equals).trimmed(), line.sliced(equals + 1).trimmed());
    }
    // A missing version reads as empty and fails like an unknown one.
    const QByteArray version = keys.value("version");
    if (version != "2.4.2" && version != "3.0.0")
        fail(QStringLiteral("version \"%1\" is not known").arg(QString::fromUtf8(version)));
    return keys;
}

qint64 numberKey(const QHash<QByteArray, QByteArray> &keys, const QByteArray &key)
{
    bool ok = false;
    // A missing key reads as empty, which toLongLong rejects, so absent and malformed keys give
    // the same error.
    const qint64 n = keys.value(key).toLongLong(&ok);
    if (!ok || n < 0)
        fail(QStringLiteral("the .ifo file has no valid \"%1\"").arg(QString::fromLatin1(key)));
    return n;
}

// Tags out, the common entities and line breaks of markup in.
QString plainText(const QString &markup)
{
    static const QRegularExpression lineBreak(QStringLiteral("<br\\s*/?>"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = markup;
    // Line breaks are turned into line feeds before tags are removed, because "<br>" would
    // otherwise go with the tags.
    text.replace(lineBreak, QStringLiteral("\n")).remove(tag);
    // "&amp;" is replaced last, so "&amp;lt;" becomes the text "&lt;" and not "<".
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

// The text of one field of an article, by its type: plain or locale text as it is,
// markup (Pango, HTML, XDXF) without its tags; other types hold nothing to read.
void appendField(char type, QByteArrayView data, QStringList &lines)
{
    QString text;
    // The types m and l are kept as they are and g, h and x lose their markup; any other type
    // leaves the text empty.
    if (type == 'm' || type == 'l')
        text = QString::fromUtf8(data);
    else if (type == 'g' || type == 'h' || type == 'x')
        text = plainText(QString::fromUtf8(data));
    lines += ViewerArticles::linesOf(text);
}

// article := { field }, each field of type t holding, when t is a lower-case letter, text
// up to a zero byte, and otherwise a 32-bit size and that many bytes; the last field of a
// fixed type sequence runs to the article's end. Without a sequence each field starts with
// its type.
QStringList readArticle(QByteArrayView data, const QByteArray &sequence)
{
    QStringList lines;
    qsizetype at = 0;
    // With a type sequence the loop runs once per type in it; without one it runs until the
    // article's bytes are used up, each field reading its own type byte first.
    for (qsizetype f = 0; sequence.isEmpty() ? at < data.size() : f < sequence.size(); ++f) {
        const char type = sequence.isEmpty() ? data[at++] : sequence[f];
        const bool last = !sequence.isEmpty() && f == sequence.size() - 1;
        qsizetype size;
        qsizetype skip = 0;
        if (last) {
            size = data.size() - at;
        } else if (type >= 'a' && type <= 'z') {
            const qsizetype zero = data.sliced(at).indexOf('\0');
            size = zero < 0 ? data.size() - at : zero;
            skip = zero < 0 ? 0 : 1;
        } else {
            if (data.size() - at < 4)
                fail(QStringLiteral("an article is cut short"));
            // Any other type is sized: for example 00 00 00 05 followed by five bytes of data. The
            // size is checked against the bytes that remain.
            size = qFromBigEndian<quint32>(data.data() + at);
            at += 4;
            if (size > data.size() - at)
                fail(QStringLiteral("an article is cut short"));
        }
        appendField(type, data.sliced(at, size), lines);
        // skip steps over the zero byte that ends a text field.
        at += size + skip;
    }
    return lines;
}

// idx := { word NUL offset size }, offset 32 or 64 bits, size 32 bits, big-endian
std::vector<Article> readIndex(QByteArrayView idx, QByteArrayView dict, int offsetBytes,
                               const QByteArray &sequence)
{
    std::vector<Article> articles;
    ArticleCache<QStringList> read(kError);
    qsizetype at = 0;
    while (at < idx.size()) {
        const qsizetype zero = idx.sliced(at).indexOf('\0');
        // After the headword's zero byte there must be room for the offset and the size: 8 bytes
        // with 32-bit offsets, 12 with 64-bit ones.
        if (zero < 0 || idx.size() - at - zero - 1 < offsetBytes + 4)
            fail(QStringLiteral("the .idx file is cut short"));
        const QString headword = QString::fromUtf8(idx.sliced(at, zero));
        at += zero + 1;
        const quint64 offset = offsetBytes == 8 ? qFromBigEndian<quint64>(idx.data() + at)
                                                : qFromBigEndian<quint32>(idx.data() + at);
        const quint32 size = qFromBigEndian<quint32>(idx.data() + at + offsetBytes);
        at += offsetBytes + 4;
        // The offset is checked first so that dict.size() minus offset cannot wrap. Example: a
        // 100-byte .dict with offset 90 and size 20 fails because 20 > 10.
        if (offset > quint64(dict.size()) || size > quint64(dict.size()) - offset)
            fail(QStringLiteral("the article of \"%1\" lies beyond the end of the .dict file")
                     .arg(headword));
        articles.push_back({headword, read.at(qint64(offset), size, [&] {
                                return readArticle(dict.sliced(qsizetype(offset), size), sequence);
                            })});
    }
    return articles;
}

} // namespace

bool StarDictDictionary::detect(QByteArrayView bytes)
{
    // A UTF-8 byte order mark before the magic line is allowed here.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    return bytes.startsWith(kMagic);
}

TableData StarDictDictionary::read(const QByteArray &ifo, const SiblingReader &siblings)
{
    const QHash<QByteArray, QByteArray> keys = readDescription(ifo);
    // A plain .idx is used when present; only without it is .idx.gz required, and it is inflated.
    QByteArray idx = siblings(QStringLiteral(".idx"), false);
    if (idx.isNull())
        idx = Dictzip::inflate(siblings(QStringLiteral(".idx.gz"), true));
    // The size is compared after inflating, so idxfilesize is the size of the uncompressed index.
    if (idx.size() != numberKey(keys, "idxfilesize"))
        fail(QStringLiteral("the .idx file is not as large as the .ifo file says"));
    const QByteArray compressed = siblings(QStringLiteral(".dict.dz"), false);
    // .dict.dz is used in preference to .dict; .dict is required only when there is no .dict.dz.
    const QByteArray dict = compressed.isNull() ? siblings(QStringLiteral(".dict"), true)
                                                : Dictzip::inflate(compressed);
    // Only the exact value "64" selects 8-byte offsets; any other value, or none, gives 4.
    const int offsetBytes = keys.value("idxoffsetbits") == "64" ? 8 : 4;
    const std::vector<Article> articles =
        readIndex(idx, dict, offsetBytes, keys.value("sametypesequence"));
    if (qint64(articles.size()) != numberKey(keys, "wordcount"))
        fail(QStringLiteral("the .idx file does not hold as many words as the .ifo file says"));
    return ViewerArticles::toTable(articles);
}

namespace {

// The word is taken by value and folded in place.
QByteArray asciiLowered(QByteArray word)
{
    for (char &c : word)
        c = asciiLower(c);
    return word;
}

// syn := { word NUL index }, index the 32-bit big-endian place in the .idx of the headword
// whose article the word finds; sorted as the .idx is. Aliases too long for an index are left
// out: no reader would take them. So is an alias that a viewer takes for a headword (the same
// but for the case of ASCII letters): sdcv looks in the .syn first and shows one article, and a
// headword must find its own.
QByteArray synonyms(const std::vector<Alias> &aliases, const std::vector<quint32> &placeOf,
                    const QSet<QByteArray> &headwords, qsizetype &count)
{
    struct Synonym {
        QByteArray word;
        quint32 place;
    };
    std::vector<Synonym> synonyms;
    synonyms.reserve(aliases.size());
    for (const Alias &alias : aliases) {
        QByteArray word = alias.text.toUtf8();
        // Example: with the headword "Haus", the alias "haus" folds to the same bytes and is
        // dropped. Aliases of 256 bytes or more are dropped as well.
        if (word.size() < kMaxHeadword && !headwords.contains(asciiLowered(word)))
            synonyms.push_back({std::move(word), placeOf[alias.article]});
    }
    // Aliases are sorted by headwordLess as the .idx is, and equal words by index place, so one
    // word that finds several articles lists them in index order.
    std::sort(synonyms.begin(), synonyms.end(), [](const Synonym &a, const Synonym &b) {
        if (a.word != b.word)
            return StarDictDictionary::headwordLess(a.word, b.word);
        return a.place < b.place;
    });
    QByteArray syn;
    for (const Synonym &synonym : synonyms) {
        syn += synonym.word + '\0';
        appendBe32(syn, synonym.place);
    }
    // The count goes to the caller, which gives it to the .ifo as synwordcount and writes a .syn
    // only when it is above zero.
    count = qsizetype(synonyms.size());
    return syn;
}

} // namespace

FormFiles StarDictDictionary::write(const TableData &table, const ViewerOptions &options)
{
    struct Entry {
        QByteArray headword;
        QByteArray text;
        std::size_t article;
    };
    const std::vector<Article> articles = ViewerArticles::build(table, options.reverse);
    std::vector<Entry> entries;
    for (const Article &article : articles) {
        // entries.size() is the article's position in articles, since every entry before it was
        // pushed, so it links a sorted entry back to its alias numbering.
        Entry entry{article.headword.toUtf8(), article.lines.join(u'\n').toUtf8(), entries.size()};
        // At most 255 bytes fit, since the index's headwords are shorter than kMaxHeadword.
        if (entry.headword.size() >= kMaxHeadword)
            throw Error(QStringLiteral("The headword \"%1\" is longer than a StarDict index "
                                       "holds (%2 bytes)")
                            .arg(article.headword)
                            .arg(kMaxHeadword - 1));
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return headwordLess(a.headword, b.headword); });
    QByteArray dict;
    QByteArray idx;
    std::vector<quint32> placeOf(entries.size());
    QSet<QByteArray> headwords;
    for (std::size_t place = 0; place < entries.size(); ++place) {
        const Entry &entry = entries[place];
        // The check runs before the text is appended and keeps each article's end, offset plus
        // size, within 0xFFFFFFFF, so both fit the 32-bit index fields.
        if (dict.size() > qsizetype(0xFFFFFFFFu) - entry.text.size())
            throw Error(QStringLiteral("The dictionary is too large for a StarDict index"));
        // placeOf maps an article's build position to its place in the sorted index, which the
        // .syn refers to.
        placeOf[entry.article] = quint32(place);
        headwords.insert(asciiLowered(entry.headword));
        idx += entry.headword + '\0';
        // The offset is the .dict length before this article is appended.
        appendBe32(idx, quint32(dict.size()));
        appendBe32(idx, quint32(entry.text.size()));
        dict += entry.text;
    }
    qsizetype aliasCount = 0;
    const QByteArray syn =
        synonyms(ViewerAliases::build(articles, options), placeOf, headwords, aliasCount);
    // The .ifo comes first as the main file. Its idxfilesize is idx.size(), which read checks, and
    // its wordcount counts the index entries.
    FormFiles files{{QStringLiteral(".ifo"),
                     description(options.name, qsizetype(entries.size()), idx.size(), aliasCount)},
                    {QStringLiteral(".idx"), idx}};
    if (aliasCount > 0)
        files.push_back(
            {QStringLiteral(".syn"), syn,
             QStringLiteral("(%1 aliases: folded and inflected forms)").arg(aliasCount)});
    if (options.plain)
        files.push_back({QStringLiteral(".dict"), dict});
    else
        files.push_back({QStringLiteral(".dict.dz"), Dictzip::compress(dict)});
    return files;
}

// Example: "Apple" and "apple" fold to equal bytes and have the same length, so plain byte order
// decides and "Apple" (0x41) comes first. "ab" sorts before "abc", and "ä" (0xC3 …) sorts after
// "z", because bytes are compared unsigned.
bool StarDictDictionary::headwordLess(const QByteArray &a, const QByteArray &b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const uchar x = uchar(asciiLower(a[i]));
        const uchar y = uchar(asciiLower(b[i]));
        if (x != y)
            return x < y;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

} // namespace sorvane::forms
