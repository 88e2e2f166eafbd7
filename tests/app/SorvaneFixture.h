#pragma once

#include "app/Sorvane.h"
#include "common/DictionaryFiles.h"
#include "common/ModalAnswer.h"
#include "dataset/ClientDataSet.h"
#include "dataset/TableData.h"
#include "dataset/forms/FormRegistry.h"
#include "system/AtomicFile.h"
#include "system/Clock.h"
#include "system/ProgramFiles.h"
#include "system/RegionalSettings.h"
#include "system/TextFile.h"
#include "widgets/Shell.h"
#include "widgets/StatusBar.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QtTest>
#include <memory>

namespace sorvane::test {

using Pairs = WordPairs;

/// A Shell that only records what it was asked to do.
class RecordingShell : public Shell {
public:
    void open(const QString &address) override { opened << address; }
    void edit(const QString &filePath) override { edited << filePath; }
    QStringList opened;
    QStringList edited;
};

/// The program's files in a fresh directory, a fixed clock and German regional settings,
/// and helpers that write dictionaries and settings there.
class SorvaneFixture {
public:
    SorvaneFixture()
    {
        ProgramFiles::setDirectory(m_home.path(QString()));
        // A journal that cannot go beside its dictionary stays in the fixture too.
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_home.path(QStringLiteral("state"))));
        Clock::set([this] { return now; });
        RegionalSettings german;
        german.shortDatePattern = QStringLiteral("dd.mm.yyyy");
        german.dateSeparator = QStringLiteral(".");
        german.timeSeparator = QStringLiteral(":");
        german.hourLeadingZero = true;
        german.twelveHourClock = false;
        german.decimalSeparator = QStringLiteral(",");
        RegionalSettings::setCurrent(german);
        Shell::setInstance(&shell);
    }
    ~SorvaneFixture()
    {
        stopAnsweringModals();
        Shell::setInstance(nullptr);
        Clock::set({});
        qunsetenv("XDG_STATE_HOME");
    }

    QString path(const QString &name) const { return m_home.path(name); }
    QString settingsPath() const { return ProgramFiles::settingsPath(); }

    /// A Deu/Rus dictionary file in the form its name asks for.
    QString writeDictionary(const QString &name, const Pairs &pairs) const
    {
        return m_home.write(name, pairs);
    }

    void writeSettings(const QString &text) const { TextFile::write(settingsPath(), text); }

    QString readSettings() const
    {
        QFile file(settingsPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return TextFile::decode(file.readAll());
    }

    /// The window as the program entry makes it, shown.
    std::unique_ptr<TSorvane> start() const
    {
        auto window = std::make_unique<TSorvane>();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("the window was not shown");
        return window;
    }

    static QString panelText(const TSorvane &window, int panel)
    {
        return window.StatusBar1->panelText(panel);
    }

    QDateTime now = QDateTime(QDate(2026, 12, 11), QTime(10, 30, 15));
    RecordingShell shell;

private:
    DictionaryFolder m_home;
};

} // namespace sorvane::test
