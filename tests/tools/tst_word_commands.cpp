// sorvane-dict's word commands run as a process: lookup (as a viewer's program source calls it)
// and check, and the exports' inflected forms with and without the hunspell dictionaries.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Result of one run of the tool. Standard output and standard error are decoded as UTF-8, and
// exitCode is -1 when the process did not exit normally.
struct Run {
    int exitCode;
    QString out;
    QString err;
};

// The tool with standard input and, when dicPath is not null, the hunspell dictionaries searched
// there instead of the system's.
Run runTool(const QStringList &arguments, const QByteArray &input = {},
            const QString &dicPath = QString())
{
    QProcess process;
    // The whole system environment is kept so the tool runs as usual; only DICPATH is overridden,
    // and only when a path is given.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!dicPath.isNull())
        environment.insert(QStringLiteral("DICPATH"), dicPath);
    process.setProcessEnvironment(environment);
    // The tool's path comes from the SORVANE_DICT_TOOL macro defined for the build.
    process.start(QStringLiteral(SORVANE_DICT_TOOL), arguments);
    process.write(input);
    // Closing the write channel gives the tool end of input. A command reading "-" would otherwise
    // block until the timeout.
    process.closeWriteChannel();
    // Waits up to 120000 ms, two minutes. A hang aborts the whole run with qFatal instead of
    // returning a partial result.
    if (!process.waitForFinished(120000))
        qFatal("sorvane-dict did not finish");
    // A crash becomes -1, so it never matches any expected exit code (0, 1 or 2).
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Gives an empty array when the file cannot be opened, so a missing output shows up as failed
// contains checks rather than as an error.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The TSV that initTestCase imports and that check_data expects to pass with no unknown words.
const QString kForms = QStringLiteral(SORVANE_TEST_DATA "/forms.tsv");

} // namespace

// Runs the sorvane-dict tool as a child process for each case and checks its exit code, standard
// output and standard error, or the files it writes into a temporary directory.
class WordCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void lookup_data();
    void lookup();
    void lookupFromStandardInput();
    void check_data();
    void check();
    void exportAliases_data();
    void exportAliases();
    void exportWithoutHunspellDictionaries();

private:
    // Every file a test writes goes into m_dir and is removed with it.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // The words written after the .syn's or the .index's headwords: their text before the
    // zero byte or the tab.
    QStringList synonyms(const QString &syn) const;

    // Shared by all slots. Export rows reuse the same output names, which is why exports pass
    // --force.
    QTemporaryDir m_dir;
    // Built once in initTestCase and only read afterwards by lookup, check and the exports.
    QString m_dictionary;
};

void WordCommandsTest::initTestCase()
{
    // If initTestCase fails, QtTest runs none of the other slots, so nothing below runs without
    // the imported dictionary.
    QVERIFY(m_dir.isValid());
    m_dictionary = path(QStringLiteral("forms.xml"));
    // Imports the TSV test data into the XML dictionary shared by the later tests.
    const Run imported = runTool({QStringLiteral("import"), kForms, m_dictionary});
    QVERIFY2(imported.exitCode == 0, qPrintable(imported.err));
}

// out is the exact standard output. Each article is its headword followed by the translation
// indented three spaces, and several articles are separated by a blank line, as in the stали row.
void WordCommandsTest::lookup_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    const QStringList reverse{QStringLiteral("--reverse")};
    const QStringList html{QStringLiteral("--html")};
    QTest::newRow("exact") << QStringList() << "Haus" << 0 << "Haus\n   дом\n";
    QTest::newRow("folded case") << QStringList() << "HAUS" << 0 << "Haus\n   дом\n";
    QTest::newRow("inflected German") << QStringList() << "Häuser" << 0 << "Haus\n   дом\n";
    QTest::newRow("inflected ß") << QStringList() << "Straßen" << 0 << "Straße\n   улица\n";
    // The double space in the query still finds the headword written with one space.
    QTest::newRow("phrase") << QStringList() << "zu  Hause" << 0 << "zu Hause\n   дома\n";
    QTest::newRow("stress mark left out") << reverse << "вода" << 0 << "вода\u0301\n   Wasser\n";
    QTest::newRow("stress mark given") << reverse << "вода\u0301" << 0 << "вода\u0301\n   Wasser\n";
    QTest::newRow("е for ё") << reverse << "еж" << 0 << "ёж\n   Igel\n";
    QTest::newRow("inflected Russian") << reverse << "книгами" << 0 << "книга\n   Buch\n";
    // дома is a headword in its own right, so only that exact article is printed and no inflected
    // match is added.
    QTest::newRow("exact before inflected") << reverse << "дома" << 0 << "дома\n   zu Hause\n";
    QTest::newRow("a form of two headwords")
        << reverse << "стали" << 0 << "сталь\n   Stahl\n\nстать\n   werden\n";
    // A near miss exits 1 with the suggestions on standard output. With --html the same kind of
    // case exits 0, and the suggestion becomes a bword: link with the word percent-encoded.
    QTest::newRow("did you mean") << reverse << "ска" << 1 << "Did you mean:\n   скамья\n";
    QTest::newRow("nothing") << QStringList() << "Xylophon" << 1 << "";
    QTest::newRow("html") << html << "Häuser" << 0
                          << "<div class=\"sorvane-article\"><b>Haus</b><div>дом</div></div>\n";
    QTest::newRow("html escapes") << html << "zu Hause" << 0
                                  << "<div class=\"sorvane-article\"><b>zu "
                                     "Hause</b><div>дома</div></div>\n";
    QTest::newRow("html did you mean") << html << "Stra" << 0
                                       << "<div class=\"sorvane-suggestions\">Did you mean: <a "
                                          "href=\"bword:Stra%C3%9Fe\">Straße</a>?</div>\n";
    QTest::newRow("html nothing") << html << "Xylophon" << 0 << "";
}

void WordCommandsTest::lookup()
{
    QFETCH(QStringList, options);
    QFETCH(QString, word);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    // The options go after the dictionary and the word.
    const Run run = runTool(QStringList{QStringLiteral("lookup"), m_dictionary, word} + options);
    QCOMPARE(run.out, out);
    QCOMPARE(run.exitCode, exitCode);
    // Not found is said on standard error, except to a viewer, which takes it for a failure.
    QCOMPARE(run.err.isEmpty(), exitCode == 0);
}

void WordCommandsTest::lookupFromStandardInput()
{
    // "-" reads the dictionary from standard input, here the XML file's bytes.
    const Run run = runTool({QStringLiteral("lookup"), QStringLiteral("-"), QStringLiteral("книгу"),
                             QStringLiteral("--reverse")},
                            readAll(m_dictionary));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("книга\n   Buch\n"));
}

void WordCommandsTest::check_data()
{
    QTest::addColumn<QByteArray>("tsv");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("suspects");
    // A header row, then four records. Huas and домм are in record 2 and рабботе is in record 3.
    // The stressed дома́ and the hyphenated or semicolon-separated words of the last record are
    // not expected as suspects.
    const QByteArray misspelled = "Deu\tRus\nHaus\tдом\nHuas\tдомм\nzu Hause\tдома\u0301 и на "
                                  "рабботе\nE-Mail\tкто-то; скамья\n";
    QTest::newRow("clean") << readAll(kForms) << QStringList() << 0 << QStringList();
    QTest::newRow("both columns, phrases word by word")
        << misspelled << QStringList() << 1
        << QStringList{"2\tDeu\tHuas\t", "2\tRus\tдомм\t", "3\tRus\tрабботе\t"};
    // The column is given as "deu" and still selects Deu, so the name match ignores case here.
    QTest::newRow("one column") << misspelled << QStringList{"--column", "deu"} << 1
                                << QStringList{"2\tDeu\tHuas\t"};
    // Record numbers count within the filtered view: zu Hause is the only match, so it is reported
    // as record 1.
    QTest::newRow("filtered") << misspelled << QStringList{"--filter", "Deu = 'zu*'"} << 1
                              << QStringList{"1\tRus\tрабботе\t"};
    // An unknown column exits 2, and the report is not checked.
    QTest::newRow("a column that is none")
        << misspelled << QStringList{"--column", "Eng"} << 2 << QStringList();
}

void WordCommandsTest::check()
{
    QFETCH(QByteArray, tsv);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QStringList, suspects);
    // Import reads TSV from standard input and writes XML to standard output, and that XML is then
    // fed to check.
    const Run imported = runTool({QStringLiteral("import"), QStringLiteral("--form"),
                                  QStringLiteral("tsv"), QStringLiteral("-"), QStringLiteral("-")},
                                 tsv);
    QCOMPARE(imported.exitCode, 0);
    const Run run = runTool(QStringList{QStringLiteral("check"), QStringLiteral("-")} + options,
                            imported.out.toUtf8());
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode == 2)
        return;
    // SkipEmptyParts drops the empty piece after the last newline.
    QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.takeFirst(), QStringLiteral("Record\tField\tWord\tSuggestions"));
    QCOMPARE(lines.size(), suspects.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Only record, field, word and the following tab are fixed. The suggestions after them
        // depend on the installed hunspell dictionaries.
        QVERIFY2(lines[i].startsWith(suspects[i]), qPrintable(lines[i]));
        // Up to three suggestions.
        QVERIFY(lines[i].count(QStringLiteral(", ")) <= 2);
    }
    // The summary on standard error carries the suspect count, e.g. " 3 unknown words in " for the
    // both-columns row.
    QVERIFY2(run.err.contains(QStringLiteral(" %1 unknown words in ").arg(suspects.size())),
             qPrintable(run.err));
}

QStringList WordCommandsTest::synonyms(const QString &file) const
{
    QStringList words;
    const QByteArray bytes = readAll(file);
    // In a StarDict .syn, each entry is a zero-terminated word followed by a 32-bit index into the
    // headwords.
    if (file.endsWith(u".syn")) {
        qsizetype at = 0;
        while (at < bytes.size()) {
            const qsizetype zero = bytes.indexOf('\0', at);
            words.append(QString::fromUtf8(bytes.sliced(at, zero - at)));
            // Skips the zero byte and the four index bytes to reach the next word.
            at = zero + 5;
        }
    } else {
        // dictd .index lines start with the headword, and the fields after it are tab-separated.
        // The last newline yields one empty string, which no test looks for.
        for (const QByteArray &line : bytes.split('\n'))
            words.append(QString::fromUtf8(line.split('\t').first()));
    }
    return words;
}

void WordCommandsTest::exportAliases_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    const QString stardict = QStringLiteral("export-stardict");
    const QString dictd = QStringLiteral("export-dictd");
    // A viewer takes "haus" for the headword "Haus" itself: no alias.
    QTest::newRow("stardict") << stardict << QStringList() << QStringList{"Häuser", "Straßen"}
                              << QStringList{"Haus", "haus"};
    // Reversed, the Russian headwords gain aliases without the stress mark, with е for ё, and for
    // inflected forms. дома must be absent because it is already a headword.
    QTest::newRow("stardict --reverse")
        << stardict << QStringList{"--reverse"} << QStringList{"вода", "еж", "книгами", "стали"}
        << QStringList{"дома"};
    // --no-forms keeps the spelling aliases but drops the inflected forms.
    QTest::newRow("stardict --reverse --no-forms")
        << stardict << QStringList{"--reverse", "--no-forms"} << QStringList{"вода", "еж"}
        << QStringList{"книгами"};
    // With forms only for ru, the German side of a forward export gets no inflected aliases.
    QTest::newRow("forms for the other language only")
        << stardict << QStringList{"--forms-only-for", "ru"} << QStringList()
        << QStringList{"Häuser"};
    QTest::newRow("forms for their language")
        << stardict << QStringList{"--reverse", "--forms-only-for", "ru"} << QStringList{"книгами"}
        << QStringList();
    // The dictd index holds lowercased aliases such as häuser.
    QTest::newRow("dictd") << dictd << QStringList() << QStringList{"häuser", "straßen"}
                           << QStringList{"Häuser"};
    QTest::newRow("dictd --reverse") << dictd << QStringList{"--reverse"}
                                     << QStringList{"еж", "книгами", "дома"} << QStringList();
}

void WordCommandsTest::exportAliases()
{
    QFETCH(QString, command);
    QFETCH(QStringList, options);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    const bool stardict = command == u"export-stardict";
    // StarDict is given the .ifo path and writes aliases.syn beside it; dictd is given a base name
    // and writes aliases.index.
    const QString out = path(stardict ? QStringLiteral("aliases.ifo") : QStringLiteral("aliases"));
    const Run run =
        runTool(QStringList{command, QStringLiteral("--force"), m_dictionary, out} + options);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QStringList words =
        synonyms(path(stardict ? QStringLiteral("aliases.syn") : QStringLiteral("aliases.index")));
    for (const QString &word : present)
        QVERIFY2(words.contains(word), qPrintable(word));
    for (const QString &word : absent) {
        // In the .index every headword is a line of its own; only aliases count there.
        QVERIFY2(stardict ? !words.contains(word)
                          : !words.contains(word.toLower()) || word != word.toLower(),
                 qPrintable(word));
    }
    // The .ifo must announce exactly as many synonyms as the .syn holds.
    if (stardict && !words.isEmpty())
        QVERIFY(readAll(path(QStringLiteral("aliases.ifo")))
                    .contains("synwordcount=" + QByteArray::number(words.size()) + '\n'));
    // Without aliases there is no .syn, not even the one of an export before.
    if (stardict && words.isEmpty())
        QVERIFY(!readAll(path(QStringLiteral("aliases.ifo"))).contains("synwordcount"));
}

void WordCommandsTest::exportWithoutHunspellDictionaries()
{
    const QString out = path(QStringLiteral("bare.ifo"));
    const Run run =
        runTool({QStringLiteral("export-stardict"), m_dictionary, out, QStringLiteral("--reverse")},
                {}, path(QStringLiteral("no-dictionaries")));
    QCOMPARE(run.exitCode, 0);
    // Export still succeeds, but warns that there are no inflected forms and names the hunspell-ru
    // package.
    QVERIFY2(run.err.contains(QStringLiteral("warning: no inflected forms")) &&
                 run.err.contains(QStringLiteral("hunspell-ru")),
             qPrintable(run.err));
    const QStringList words = synonyms(path(QStringLiteral("bare.syn")));
    // The е-for-ё alias needs no dictionary and stays; the inflected form книгами is gone.
    QVERIFY(words.contains(QStringLiteral("еж")));
    QVERIFY(!words.contains(QStringLiteral("книгами")));

    const Run check = runTool({QStringLiteral("check"), m_dictionary}, {},
                              path(QStringLiteral("no-dictionaries")));
    // Without dictionaries check cannot check words, so it exits 1 and names the German dictionary
    // package.
    QCOMPARE(check.exitCode, 1);
    QVERIFY2(check.err.contains(QStringLiteral("hunspell-de-de")), qPrintable(check.err));
}

// A GUI-less application is enough, because the tool runs as a separate process.
QTEST_GUILESS_MAIN(WordCommandsTest)
#include "tst_word_commands.moc"
