/*
 * Loads a hunspell dictionary twice: once as bytes, decoded with the affix file's SET encoding and
 * parsed into AffixRules and StemList, which forms() uses to write out inflections; and once
 * through the Hunspell library, which stems(), isKnown() and suggestions() query. Words cross into
 * the library as bytes in that same encoding, through encoded() and decoded(), so the stored
 * encoding name must stay the one the affix file declares.
 */
#include "morphology/Morphology.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <hunspell.hxx>

namespace sorvane::morphology {

namespace {

bool readFile(const QString &path, QByteArray &bytes, QString *why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("cannot read \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    bytes = file.readAll();
    return true;
}

// The affix file's "SET encoding" line; ISO 8859-1 where there is none, as hunspell reads it.
QByteArray encodingOf(const QByteArray &aff)
{
    static const QRegularExpression set(QStringLiteral("^SET\\s+(\\S+)"),
                                        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = set.match(QString::fromLatin1(aff));
    // Latin-1 keeps every byte, so the ASCII SET line is found whatever the file's real encoding,
    // and the first such line wins.
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray("ISO-8859-1");
}

} // namespace

Morphology::~Morphology() = default;

std::unique_ptr<Morphology> Morphology::open(const QString &affPath, const QString &dicPath,
                                             QString *why)
{
    QByteArray aff, dic;
    if (!readFile(affPath, aff, why) || !readFile(dicPath, dic, why))
        return nullptr;
    const QByteArray encoding = encodingOf(aff);
    QStringDecoder decode(encoding.constData());
    // An encoding Qt does not know is refused here, before the library is given the files.
    if (!decode.isValid()) {
        *why = QStringLiteral("the encoding \"%1\" of \"%2\" is not known")
                   .arg(QString::fromLatin1(encoding), affPath);
        return nullptr;
    }
    std::unique_ptr<Morphology> morphology(new Morphology);
    morphology->m_encoding = QString::fromLatin1(encoding);
    morphology->m_rules = AffixRules::parse(QString(decode(aff)));
    morphology->m_stems = StemList::parse(QString(decode(dic)));
    morphology->m_hunspell = std::make_unique<Hunspell>(QFile::encodeName(affPath).constData(),
                                                        QFile::encodeName(dicPath).constData());
    return morphology;
}

QStringList Morphology::forms(const QString &word) const
{
    QString stem = word;
    // A capitalised word met in text, say at the start of a sentence, falls back to its lower-case
    // entry.
    if (!m_stems.contains(stem)) {
        stem = word.toLower();
        if (!m_stems.contains(stem))
            return {};
    }
    const QStringList flags = m_rules.flagsOf(m_stems.flags(stem));
    if (m_rules.excludesWord(flags))
        return {};
    QStringList forms;
    for (const QString &flag : flags) {
        for (const AffixRules::Suffix &suffix : m_rules.suffixes(flag)) {
            if (suffix.compoundOnly)
                continue;
            const QString form = AffixRules::apply(suffix, stem);
            // A null form means the suffix does not fit this stem. The word, its stem and repeats
            // are left out, so a word found in lower case returns neither spelling.
            if (!form.isNull() && form != word && form != stem && !forms.contains(form))
                forms.append(form);
        }
    }
    return forms;
}

QStringList Morphology::stems(const QString &word) const
{
    return decoded(m_hunspell->stem(encoded(word)));
}

bool Morphology::isKnown(const QString &word) const
{
    return m_hunspell->spell(encoded(word));
}

QStringList Morphology::suggestions(const QString &word, int count) const
{
    // The library's whole list is cut to count; a count past its end keeps all of it.
    return decoded(m_hunspell->suggest(encoded(word))).mid(0, count);
}

std::string Morphology::encoded(const QString &word) const
{
    // The encoder is built on each call from the stored name, which open() already checked Qt can
    // decode.
    QStringEncoder encode(m_encoding.toLatin1().constData());
    const QByteArray bytes = encode(word);
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

QStringList Morphology::decoded(const std::vector<std::string> &words) const
{
    QStringDecoder decode(m_encoding.toLatin1().constData());
    QStringList list;
    for (const std::string &word : words)
        list.append(decode(QByteArrayView(word.data(), qsizetype(word.size()))));
    return list;
}

} // namespace sorvane::morphology
