// The viewers' exports with and without inflected forms: the FreeDict German–Russian dictionary
// (imported from /usr/share/dictd/freedict-deu-rus as import-dictd reads it), every word of the
// hunspell dictionaries as a headword (each one has its forms), and a generated million records
// (German-like words that hunspell mostly does not know: the cost of asking for their forms).
// There is no SQLite counterpart here: each row gives the times of both exports and the number
// of aliases written, "forms" being the export as the tool writes it by default, morphology
// loaded from disk within the timing.
#include "common/BenchTable.h"
#include "common/DictionaryGenerator.h"
#include "dataset/forms/FormRegistry.h"
#include "dataset/forms/text/TextTableBuilder.h"
#include "morphology/HunspellDictionaries.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

using namespace sorvane;
using namespace sorvane::bench;
using morphology::HunspellDictionaries;

namespace {

const QString kFreeDict = QStringLiteral("/usr/share/dictd/freedict-deu-rus");

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TableData freeDict()
{
    const forms::FileForm &dictd = forms::FormRegistry::dictd();
    return dictd.read(readAll(kFreeDict + QStringLiteral(".index")),
                      [](const QString &suffix, bool) { return readAll(kFreeDict + suffix); });
}

// Every word of a hunspell word list (the part before "/"), as Deu or as Rus.
TableData hunspellWords(const QString &dic, bool russian)
{
    forms::text::TextTableBuilder builder({QStringLiteral("Deu"), QStringLiteral("Rus")},
                                          QString());
    const QList<QByteArray> lines = readAll(dic).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString word = QString::fromUtf8(lines[i].split('/').first().trimmed());
        if (word.isEmpty())
            continue;
        builder.addValue(russian ? QStringLiteral("x") : word);
        builder.addValue(russian ? word : QStringLiteral("x"));
        builder.endRow(i);
    }
    return builder.build();
}

struct Export {
    double ms;
    qsizetype aliases;
};

// One export as the tool makes it: with forms, the language's dictionary is opened first.
Export exportOnce(const forms::FileForm &form, const TableData &table, bool reverse, bool withForms)
{
    Export result{0, 0};
    result.ms = medianMs(3, [&] {
        forms::ViewerOptions options;
        options.name = QStringLiteral("bench");
        options.reverse = reverse;
        std::shared_ptr<morphology::Morphology> language;
        if (withForms) {
            QString why;
            language = HunspellDictionaries::open(reverse ? HunspellDictionaries::Language::Russian
                                                          : HunspellDictionaries::Language::German,
                                                  &why);
            if (!language)
                qFatal("%s", qPrintable(why));
            options.inflectedForms = [language](const QString &w) { return language->forms(w); };
        }
        const forms::FormFiles files = form.writeFiles(table, options);
        result.aliases = 0;
        for (const forms::FormFile &file : files) {
            if (file.suffix == u".syn")
                result.aliases = file.note.section(u' ', 0, 0).mid(1).toLongLong();
            if (file.suffix == u".index")
                result.aliases = file.note.section(u' ', 0, 0).mid(1).toLongLong();
        }
    });
    return result;
}

void row(const QString &name, const TableData &table, bool reverse)
{
    const forms::FileForm &stardict = forms::FormRegistry::starDict();
    const forms::FileForm &dictd = forms::FormRegistry::dictd();
    for (const bool withForms : {false, true}) {
        const Export s = exportOnce(stardict, table, reverse, withForms);
        const Export d = exportOnce(dictd, table, reverse, withForms);
        std::printf("%-34s %9lld %-9s %9.0f ms %10lld %9.0f ms %10lld\n", qPrintable(name),
                    static_cast<long long>(table.liveCount()), withForms ? "forms" : "no-forms",
                    s.ms, static_cast<long long>(s.aliases), d.ms,
                    static_cast<long long>(d.aliases));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::printf("%-34s %9s %-9s %12s %10s %12s %10s\n", "dictionary", "records", "aliases",
                "stardict", ".syn", "dictd", "idx lines");
    if (QFile::exists(kFreeDict + QStringLiteral(".index"))) {
        const TableData free = freeDict();
        row(QStringLiteral("FreeDict deu-rus"), free, false);
        row(QStringLiteral("FreeDict deu-rus --reverse"), free, true);
    } else {
        std::printf("(FreeDict rows left out: install dict-freedict-deu-rus)\n");
    }
    row(QStringLiteral("every word of de_DE.dic"),
        hunspellWords(QStringLiteral("/usr/share/hunspell/de_DE.dic"), false), false);
    row(QStringLiteral("every word of ru_RU.dic --reverse"),
        hunspellWords(QStringLiteral("/usr/share/hunspell/ru_RU.dic"), true), true);
    row(QStringLiteral("generated"), DictionaryGenerator(1000000).table(), false);
    std::fflush(stdout);
    return 0;
}
