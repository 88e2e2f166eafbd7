// The dictionaries sorvane-dict writes, read by the viewers people use: sdcv for StarDict,
// a dictd server asked by the dict client. The clients and the hunspell dictionaries must be
// installed; a missing one fails the test (./dev install sdcv dictd dict dictzip
// hunspell-de-de hunspell-ru).

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

namespace {

// What one finished process gave: exit code, or -1 when it crashed or timed out, and both outputs
// decoded as UTF-8.
struct Run {
    int exitCode;
    QString out;
    QString err;
};

Run run(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Failures end in a failed check, never in an abort: the server must still be stopped.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return {-1, QString(), program + QStringLiteral(" did not finish")};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

Run tool(const QStringList &arguments)
{
    // SORVANE_DICT_TOOL is the full path of the tool under test.
    return run(QStringLiteral(SORVANE_DICT_TOOL), arguments);
}

QString sample()
{
    return QStringLiteral(SORVANE_SAMPLE_DATA "/sample.xml");
}

// The client's path, or fails the test naming what to install.
QString client(const char *name)
{
    // Searched after the PATH search fails: dictd is looked for in /usr/sbin too, which a test's
    // PATH may lack.
    const QStringList where = {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")};
    QString path = QStandardPaths::findExecutable(QLatin1String(name));
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(QLatin1String(name), where);
    if (path.isEmpty())
        qFatal("%s is not installed: ./dev install sdcv dictd dict dictzip", name);
    return path;
}

// The headwords of the sample, one per record.
QStringList sampleHeadwords()
{
    // The header line, index 0, is skipped; each later line gives its first tab-separated field,
    // and SkipEmptyParts drops the empty piece after the last newline.
    QFile file(QStringLiteral(SORVANE_SAMPLE_DATA "/sample.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no sample.tsv");
    QStringList words;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i)
        words.append(lines[i].section(u'\t', 0, 0));
    return words;
}

// The records of a dictionary file as sorted TSV lines, to compare what was written and read.
QStringList sortedRecords(const QString &dictionary, const QString &dir)
{
    const QString tsv = dir + QStringLiteral("/records.tsv");
    // Removed first, so a file left by an earlier call cannot be read as this export's output.
    QFile::remove(tsv);
    const Run exported = tool({QStringLiteral("export"), dictionary, tsv});
    QFile file(tsv);
    // A failure comes back as a one-line list holding the tool's error, which then shows in
    // QCOMPARE's output.
    if (exported.exitCode != 0 || !file.open(QIODevice::ReadOnly))
        return {QStringLiteral("export failed: ") + exported.err};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // Sorted, so two files with the same records in another order compare equal.
    std::sort(lines.begin(), lines.end());
    return lines;
}

quint16 freePort()
{
    // Listening on port 0 of localhost lets the system pick a free port; the server closes at
    // return, leaving the port for dictd.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        qFatal("no free port");
    return server.serverPort();
}

} // namespace

class ViewerClientsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void sdcvFindsWords_data();
    void sdcvFindsWords();
    void sdcvFindsEveryHeadword();
    void dictFindsWords_data();
    void dictFindsWords();
    void dictdFindsEveryHeadword();
    void dictdShowsTheDatabase();
    void compressedDictionaryIsDictzip();
    void sdcvReadsADictionaryExportedAgain();
    void exportThenImportGivesBackTheRecords_data();
    void exportThenImportGivesBackTheRecords();
    void sdcvFindsForms_data();
    void sdcvFindsForms();
    void dictFindsForms_data();
    void dictFindsForms();

private:
    // Every path is inside m_dir, made once in initTestCase and shared by all tests.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    void exportBoth(const QString &name, const QStringList &options,
                    const QString &input = sample());
    QString dict(const QString &database, const QString &word) const;

    // Holds every exported dictionary, dictd.conf and the caches of sdcv for the whole run.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The dictd server started in initTestCase and stopped in cleanupTestCase; dict and
    // dictdFindsEveryHeadword reach it on m_port.
    QProcess m_dictd;
    quint16 m_port = 0;
};

// Each dictionary in both forms: path("stardict/NAME/NAME.ifo") and path("dictd/NAME").
void ViewerClientsTest::exportBoth(const QString &name, const QStringList &options,
                                   const QString &input)
{
    // Each StarDict export gets its own directory, which the sdcv tests pass as --data-dir so only
    // that dictionary is searched.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("stardict/") + name));
    // The options follow the input and output paths; a failure ends exportBoth, and QVERIFY2 shows
    // the tool's standard error.
    const Run stardict = tool(QStringList{QStringLiteral("export-stardict"), input,
                                          path(QStringLiteral("stardict/%1/%1.ifo").arg(name))} +
                              options);
    QVERIFY2(stardict.exitCode == 0, qPrintable(stardict.err));
    const Run dictd = tool(
        QStringList{QStringLiteral("export-dictd"), input, path(QStringLiteral("dictd/") + name)} +
        options);
    QVERIFY2(dictd.exitCode == 0, qPrintable(dictd.err));
}

void ViewerClientsTest::initTestCase()
{
    // Each client is looked up once here, so a missing one stops the run before anything is
    // exported.
    for (const char *name : {"sdcv", "dictd", "dict", "dictzip"})
        client(name);
    // The inflected forms come from the system's hunspell dictionaries.
    for (const char *name : {"de_DE", "ru_RU"}) {
        if (!QFile::exists(QStringLiteral("/usr/share/hunspell/%1.dic").arg(QLatin1String(name))))
            qFatal("the hunspell dictionary %s is not installed: ./dev install hunspell-de-de "
                   "hunspell-ru",
                   name);
    }
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Started as root, the server reads its files as its own user.
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::permissions(m_dir->path()) |
                                                     QFile::ReadOther | QFile::ExeOther));
    // The dictd directory must exist before exportBoth writes path("dictd/NAME").
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("dictd")));
    exportBoth(QStringLiteral("sample"),
               {QStringLiteral("--name"), QStringLiteral("Sorvane sample")});
    exportBoth(QStringLiteral("reverse"), {QStringLiteral("--reverse")});
    exportBoth(QStringLiteral("plain"), {QStringLiteral("--plain")});
    exportBoth(QStringLiteral("hwords"),
               {QStringLiteral("--filter"), QStringLiteral("Deu = 'H*'")});
    // Words met inflected, with stress marks, with ё: the aliases of their headwords.
    const QString forms = path(QStringLiteral("forms.xml"));
    const Run imported =
        tool({QStringLiteral("import"), QStringLiteral(SORVANE_TEST_DATA "/forms.tsv"), forms});
    QVERIFY2(imported.exitCode == 0, qPrintable(imported.err));
    exportBoth(QStringLiteral("forms"), {}, forms);
    exportBoth(QStringLiteral("formsrev"), {QStringLiteral("--reverse")}, forms);
    exportBoth(QStringLiteral("noforms"), {QStringLiteral("--no-forms")}, forms);

    QByteArray config;
    for (const char *name :
         {"sample", "reverse", "plain", "hwords", "forms", "formsrev", "noforms"}) {
        // One database block per dictionary; plain has only a .dict, the others the .dict.dz when
        // one was written.
        const QString base = path(QStringLiteral("dictd/") + QLatin1String(name));
        const QString data = QFile::exists(base + QStringLiteral(".dict.dz"))
                                 ? base + QStringLiteral(".dict.dz")
                                 : base + QStringLiteral(".dict");
        config += QStringLiteral("database %1 {\n  data %2\n  index %3.index\n}\n")
                      .arg(QLatin1String(name), data, base)
                      .toUtf8();
    }
    QFile conf(path(QStringLiteral("dictd.conf")));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write(config);
    conf.close();
    // Readable for the server's own user, whatever the umask.
    const QDir dictd(path(QStringLiteral("dictd")));
    QVERIFY(QFile::setPermissions(dictd.path(), QFile::permissions(dictd.path()) |
                                                    QFile::ReadOther | QFile::ExeOther));
    // ../dictd.conf is added so the config in the parent directory gets ReadOther like the
    // dictionary files.
    const QStringList files = dictd.entryList(QDir::Files) << QStringLiteral("../dictd.conf");
    for (const QString &name : files)
        QVERIFY(QFile::setPermissions(dictd.filePath(name),
                                      QFile::permissions(dictd.filePath(name)) | QFile::ReadOther));

    m_port = freePort();
    // Merged channels let the readAll below show everything dictd printed if it failed to start.
    m_dictd.setProcessChannelMode(QProcess::MergedChannels);
    m_dictd.start(client("dictd"),
                  {QStringLiteral("-c"), conf.fileName(), QStringLiteral("--locale"),
                   QStringLiteral("C.UTF-8"), QStringLiteral("--listen-to"),
                   QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(m_port),
                   QStringLiteral("--pid-file"), path(QStringLiteral("dictd.pid")),
                   QStringLiteral("-d"), QStringLiteral("nodetach")});
    QVERIFY(m_dictd.waitForStarted());
    QTcpSocket probe;
    QTRY_VERIFY_WITH_TIMEOUT(
        (probe.abort(), probe.connectToHost(QHostAddress::LocalHost, m_port),
         probe.waitForConnected(200) || m_dictd.state() == QProcess::NotRunning),
        15000);
    // Reached also when dictd exited, and then its output is the failure message.
    QVERIFY2(m_dictd.state() == QProcess::Running, m_dictd.readAll().constData());
}

void ViewerClientsTest::cleanupTestCase()
{
    // Nothing to stop if the server never started or has already exited.
    if (m_dictd.state() == QProcess::NotRunning)
        return;
    m_dictd.terminate();
    // SIGTERM first; a server still running after 10 s is killed and then reaped.
    if (!m_dictd.waitForFinished(10000))
        m_dictd.kill();
    m_dictd.waitForFinished();
}

// Each row names the dictionary, the word looked up and the text its article must show.
void ViewerClientsTest::sdcvFindsWords_data()
{
    QTest::addColumn<QString>("dictionary");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("article");
    QTest::newRow("Haus") << "sample"
                          << "Haus"
                          << "дом";
    QTest::newRow("umlaut") << "sample"
                            << "Bär"
                            << "медведь";
    QTest::newRow("eszett") << "sample"
                            << "Straße"
                            << "улица";
    QTest::newRow("expression") << "sample"
                                << "Gott sei Dank"
                                << "слава богу";
    QTest::newRow("reverse") << "reverse"
                             << "дом"
                             << "Haus";
    QTest::newRow("reverse, one of several words") << "reverse"
                                                   << "банк"
                                                   << "Bank";
    QTest::newRow("plain .dict") << "plain"
                                 << "Haus"
                                 << "дом";
    QTest::newRow("filtered in") << "hwords"
                                 << "Haus"
                                 << "дом";
}

void ViewerClientsTest::sdcvFindsWords()
{
    QFETCH(QString, dictionary);
    QFETCH(QString, word);
    QFETCH(QString, article);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // HOME and XDG_CACHE_HOME point into the temporary directory, so sdcv's user settings and
    // caches stay out of the lookup.
    environment.insert(QStringLiteral("HOME"), m_dir->path());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
    const Run found = run(client("sdcv"),
                          {QStringLiteral("-n"), QStringLiteral("--data-dir"),
                           path(QStringLiteral("stardict/") + dictionary), word},
                          environment);
    QCOMPARE(found.exitCode, 0);
    // The lookup must show the word's line, an empty line, then the article, as in
    // "-->Haus\n\nдом\n".
    QVERIFY2(found.out.contains(QStringLiteral("-->%1\n\n%2\n").arg(word, article)),
             qPrintable(found.out));
}

void ViewerClientsTest::sdcvFindsEveryHeadword()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_dir->path());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
    const QStringList words = sampleHeadwords();
    // All headwords go to one sdcv call; each must appear as a found headword in its output.
    const Run found = run(client("sdcv"),
                          QStringList{QStringLiteral("-n"), QStringLiteral("--data-dir"),
                                      path(QStringLiteral("stardict/sample"))} +
                              words,
                          environment);
    for (const QString &word : words)
        QVERIFY2(found.out.contains(QStringLiteral("-->%1\n\n").arg(word)), qPrintable(word));

    // The filter left the other words out.
    const Run filtered = run(client("sdcv"),
                             {QStringLiteral("-n"), QStringLiteral("--data-dir"),
                              path(QStringLiteral("stardict/hwords")), QStringLiteral("Baum")},
                             environment);
    // hwords was exported with the filter Deu = 'H*', so Baum must not be found there.
    QVERIFY2(!filtered.out.contains(QStringLiteral("-->Baum\n")), qPrintable(filtered.out));
}

QString ViewerClientsTest::dict(const QString &database, const QString &word) const
{
    const Run found = run(client("dict"),
                          {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                           QString::number(m_port), QStringLiteral("-d"), database, word});
    // Both outputs are joined, so a result that dict reports on standard error is seen too.
    return found.out + found.err;
}

void ViewerClientsTest::dictFindsWords_data()
{
    // The same rows as sdcvFindsWords, so both clients are held to the same words and articles.
    sdcvFindsWords_data();
}

void ViewerClientsTest::dictFindsWords()
{
    QFETCH(QString, dictionary);
    QFETCH(QString, word);
    QFETCH(QString, article);
    const QString out = dict(dictionary, word);
    // dict shows the headword indented two spaces and the article five, as in "  Haus\n
    // дом\n".
    QVERIFY2(out.contains(QStringLiteral("  %1\n     %2\n").arg(word, article)), qPrintable(out));
    if (dictionary == u"hwords")
        QVERIFY(dict(dictionary, QStringLiteral("Baum")).contains(u"No definitions found"));
}

// Every headword through one session of the server's protocol: any out of the order its
// binary search needs would not be found.
void ViewerClientsTest::dictdFindsEveryHeadword()
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_port);
    QVERIFY(socket.waitForConnected(5000));
    const QStringList words = sampleHeadwords();
    QByteArray requests;
    // All requests go in one write, and the closing QUIT makes the server end the session.
    for (const QString &word : words)
        requests += "DEFINE sample \"" + word.toUtf8() + "\"\r\n";
    requests += "QUIT\r\n";
    socket.write(requests);
    QByteArray replies;
    // The loop ends when the server closes the connection after QUIT, or after 10 s with no data;
    // the last readAll takes what came with the close.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(10000))
        replies += socket.readAll();
    replies += socket.readAll();
    // 150: definitions follow; 552: no match.
    QCOMPARE(replies.count("\r\n552 "), 0);
    QCOMPARE(replies.count("\r\n150 "), words.size());
}

void ViewerClientsTest::dictdShowsTheDatabase()
{
    const Run databases =
        run(client("dict"), {QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
                             QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-D")});
    // -D lists the databases with their short names; sample carries the name given with --name.
    QVERIFY2(databases.out.contains(QStringLiteral(" sample     Sorvane sample\n")),
             qPrintable(databases.out));
    // Without --name the dictionary is named after its input.
    QVERIFY2(databases.out.contains(QStringLiteral(" reverse    sample\n")),
             qPrintable(databases.out));
    const Run url =
        run(client("dict"), {QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
                             QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-d"),
                             QStringLiteral("sample"), QStringLiteral("00-database-url")});
    QVERIFY2(url.out.contains(QStringLiteral("file://") + sample()), qPrintable(url.out));
}

void ViewerClientsTest::compressedDictionaryIsDictzip()
{
    for (const QString &file : {path(QStringLiteral("dictd/sample.dict.dz")),
                                path(QStringLiteral("stardict/sample/sample.dict.dz"))}) {
        // -t checks the compressed data, and -l must show the dzip type.
        const Run tested = run(client("dictzip"), {QStringLiteral("-t"), file});
        QVERIFY2(tested.exitCode == 0, qPrintable(tested.err));
        const Run listed = run(client("dictzip"), {QStringLiteral("-l"), file});
        QVERIFY2(listed.out.contains(QStringLiteral("dzip ")), qPrintable(listed.out));
    }
    // The --plain export leaves an uncompressed .dict and no .dict.dz.
    QVERIFY(QFile::exists(path(QStringLiteral("dictd/plain.dict"))));
    QVERIFY(!QFile::exists(path(QStringLiteral("dictd/plain.dict.dz"))));
}

// sdcv has left its cache of the first index beside it; the second export, in the same
// second, must not be read through it.
void ViewerClientsTest::sdcvReadsADictionaryExportedAgain()
{
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("again")));
    const QString ifo = path(QStringLiteral("again/words.ifo"));
    // Only HOME is redirected here, so sdcv's cache of the index is written beside it, as the
    // comment above requires.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_dir->path());
    const QStringList lookUp = {QStringLiteral("-n"), QStringLiteral("--data-dir"),
                                path(QStringLiteral("again"))};
    QCOMPARE(tool({QStringLiteral("export-stardict"), sample(), ifo}).exitCode, 0);
    QVERIFY(run(client("sdcv"), lookUp + QStringList{QStringLiteral("Haus")}, environment)
                .out.contains(QStringLiteral("-->Haus\n\nдом\n")));
    // Same path, overwritten with --force and reversed, so the Russian word must now find Haus.
    QCOMPARE(tool({QStringLiteral("export-stardict"), QStringLiteral("--force"),
                   QStringLiteral("--reverse"), sample(), ifo})
                 .exitCode,
             0);
    const Run found = run(client("sdcv"), lookUp + QStringList{QStringLiteral("дом")}, environment);
    QCOMPARE(found.exitCode, 0);
    QVERIFY2(found.out.contains(QStringLiteral("-->дом\n\nHaus\n")),
             qPrintable(found.out + found.err));
}

void ViewerClientsTest::exportThenImportGivesBackTheRecords_data()
{
    QTest::addColumn<QString>("exportCommand");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("importCommand");
    QTest::addColumn<QString>("read");
    QTest::newRow("stardict") << "export-stardict"
                              << "rt/sample.ifo"
                              << "import-stardict"
                              << "rt/sample.ifo";
    QTest::newRow("dictd") << "export-dictd"
                           << "rt/sample"
                           << "import-dictd"
                           << "rt/sample";
}

void ViewerClientsTest::exportThenImportGivesBackTheRecords()
{
    QFETCH(QString, exportCommand);
    QFETCH(QString, written);
    QFETCH(QString, importCommand);
    QFETCH(QString, read);
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("rt")));
    // The sample is exported with --force, so a file left from the other row cannot stop it.
    const Run exported = tool({exportCommand, QStringLiteral("--force"), sample(), path(written)});
    QVERIFY2(exported.exitCode == 0, qPrintable(exported.err));
    const Run imported = tool({importCommand, QStringLiteral("--force"), path(read),
                               path(QStringLiteral("rt/back.xml"))});
    QVERIFY2(imported.exitCode == 0, qPrintable(imported.err));
    // The records read back must equal those of the sample, in any order.
    QCOMPARE(sortedRecords(path(QStringLiteral("rt/back.xml")), m_dir->path()),
             sortedRecords(sample(), m_dir->path()));
}

void ViewerClientsTest::sdcvFindsForms_data()
{
    QTest::addColumn<QString>("dictionary");
    QTest::addColumn<QString>("word");
    // The articles the word finds, headword and text each; none: the word finds nothing.
    QTest::addColumn<QStringList>("articles");
    // A row with two pairs lists two articles, of which sdcv must show one and dict both.
    QTest::newRow("German plural with umlaut") << "forms"
                                               << "Häuser" << QStringList{"Haus", "дом"};
    QTest::newRow("German plural of ß") << "forms"
                                        << "Straßen" << QStringList{"Straße", "улица"};
    QTest::newRow("German headword itself") << "forms"
                                            << "Haus" << QStringList{"Haus", "дом"};
    QTest::newRow("Russian instrumental plural") << "formsrev"
                                                 << "книгами" << QStringList{"книга", "Buch"};
    QTest::newRow("Russian genitive plural") << "formsrev"
                                             << "домов" << QStringList{"дом", "Haus"};
    QTest::newRow("without the stress mark") << "formsrev"
                                             << "вода" << QStringList{"вода\u0301", "Wasser"};
    QTest::newRow("е for ё") << "formsrev"
                             << "еж" << QStringList{"ёж", "Igel"};
    QTest::newRow("a headword and a form of another")
        << "formsrev"
        << "дома" << QStringList{"дома", "zu Hause", "дом", "Haus"};
    QTest::newRow("a form of two headwords")
        << "formsrev"
        << "стали" << QStringList{"сталь", "Stahl", "стать", "werden"};
    QTest::newRow("no forms: folded headword only") << "noforms"
                                                    << "Häuser" << QStringList{};
}

void ViewerClientsTest::sdcvFindsForms()
{
    QFETCH(QString, dictionary);
    QFETCH(QString, word);
    QFETCH(QStringList, articles);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_dir->path());
    const Run found = run(client("sdcv"),
                          {QStringLiteral("-n"), QStringLiteral("--data-dir"),
                           path(QStringLiteral("stardict/") + dictionary), word},
                          environment);
    if (articles.isEmpty()) {
        QVERIFY2(found.out.contains(QStringLiteral("Nothing similar to")), qPrintable(found.out));
        return;
    }
    // sdcv shows one article of a dictionary: the headword's own where the word is one (the
    // first pair of the row), else one of those the word is an alias of.
    QCOMPARE(found.exitCode, 0);
    // Two lines starting with "-->" after a line break hold sdcv's output to the one article that
    // the comment above describes.
    QCOMPARE(found.out.count(QStringLiteral("\n-->")), 2);
    bool shown = false;
    // Any one listed pair is enough; for "стали" either сталь or стать may be shown.
    for (qsizetype i = 0; i < articles.size(); i += 2)
        shown = shown || found.out.contains(
                             QStringLiteral("-->%1\n\n%2\n").arg(articles[i], articles[i + 1]));
    QVERIFY2(shown, qPrintable(found.out));
    // When the word is itself the first headword, as "дома" is, its own article must be among
    // those shown.
    if (articles.first() == word)
        QVERIFY2(found.out.contains(QStringLiteral("-->%1\n\n").arg(word)), qPrintable(found.out));
}

void ViewerClientsTest::dictFindsForms_data()
{
    // The same rows as sdcvFindsForms, but dict must show every listed article.
    sdcvFindsForms_data();
}

void ViewerClientsTest::dictFindsForms()
{
    QFETCH(QString, dictionary);
    QFETCH(QString, word);
    QFETCH(QStringList, articles);
    const QString out = dict(dictionary, word);
    if (articles.isEmpty()) {
        QVERIFY2(out.contains(u"No definitions found"), qPrintable(out));
        return;
    }
    for (qsizetype i = 0; i < articles.size(); i += 2)
        QVERIFY2(out.contains(QStringLiteral("  %1\n     %2\n").arg(articles[i], articles[i + 1])),
                 qPrintable(out));
    // The count is the number of pairs; "стали" with four entries must give "2 definition", found
    // inside "2 definitions found".
    QVERIFY2(out.contains(QStringLiteral("%1 definition").arg(articles.size() / 2)),
             qPrintable(out));
}

QTEST_GUILESS_MAIN(ViewerClientsTest)
#include "tst_viewer_clients.moc"
