// Filters of every shape the language has, over generated dictionaries, against the same
// count queries in an in-memory SQLite table. Ours is what the window does when a filter is
// applied: validation, then the test of every record in id order over the cores, then the
// count of the live records kept. The generated German words begin with consonants, so the
// letter filter takes "B" where the window's first tab is "A" (the same work). SQLite folds
// ASCII letters only and its UPPER, LOWER and LIKE know ASCII letters only; ours fold every
// alphabet, so where a condition meets Cyrillic or umlauts the counts may differ.

#include "common/BenchTable.h"
#include "common/DictionaryGenerator.h"
#include "common/SqliteDictionary.h"
#include "dataset/filter/FilterCondition.h"
#include "dataset/filter/MatchingRecords.h"

#include <QString>
#include <QStringList>
#include <cstdio>

using namespace sorvane;
using namespace sorvane::bench;

namespace {

// The number field of the rows with arithmetic: spread over 0 … 99 999, the same in both.
qint64 numberOf(std::uint32_t i)
{
    return qint64((std::uint64_t(i) + 1) * 7919 % 100000);
}

TableData tableWithNumbers(const DictionaryGenerator &generator)
{
    TableData table({{QStringLiteral("Deu"), FieldType::String, 40},
                     {QStringLiteral("Rus"), FieldType::String, 40},
                     {QStringLiteral("Nr"), FieldType::Integer, 0}});
    table.reserve(generator.count(), std::size_t(generator.count()) * 10);
    for (std::uint32_t i = 0; i < generator.count(); ++i) {
        const RecordId id = table.appendRecord();
        table.setText(id, 0, generator.deu(i));
        table.setText(id, 1, generator.rus(i));
        if (!table.setValue(id, 2, numberOf(i)))
            std::abort();
    }
    return table;
}

void addNumbers(SqliteDictionary &db, const DictionaryGenerator &generator)
{
    db.exec("ALTER TABLE dict ADD COLUMN Nr INTEGER");
    db.exec("BEGIN");
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db.handle(), "UPDATE dict SET Nr = ? WHERE rowid = ?", -1, &stmt, nullptr);
    for (std::uint32_t i = 0; i < generator.count(); ++i) {
        sqlite3_bind_int64(stmt, 1, numberOf(i));
        sqlite3_bind_int64(stmt, 2, qint64(i) + 1);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    db.exec("COMMIT");
}

long long ourCount(const TableData &table, const QString &text)
{
    const auto condition = filter::compileFilter(text, table, {}, QStringLiteral("Table1"));
    const filter::MatchingRecords matching(*condition, table);
    long long count = 0;
    for (RecordId id = 0; id < table.idCount(); ++id) {
        if (!table.isDeleted(id) && matching.contains(id))
            ++count;
    }
    return count;
}

struct Case {
    const char *shape;
    QString filter;
    QByteArray sql;
};

QByteArray where(const QString &condition)
{
    return "SELECT count(*) FROM dict WHERE " + condition.toUtf8();
}

std::vector<Case> cases(const DictionaryGenerator &generator)
{
    const QString word = generator.rus(4242);
    // A German word the dictionary holds, so that the rows with functions keep records.
    const QString deu = generator.deu(4242);
    QStringList ten;
    for (std::uint32_t i = 0; i < 10; ++i)
        ten.append(QLatin1Char('\'') + generator.rus(i * 977 % generator.count()) +
                   QLatin1Char('\''));
    const QString list = ten.join(QStringLiteral(", "));
    return {
        {"plain equality", QStringLiteral("Rus = '%1'").arg(word),
         where(QStringLiteral("Rus = '%1' COLLATE NOCASE").arg(word))},
        {"\"B*\" prefix (letter tab)", QStringLiteral("Deu = 'B*'"), where("Deu LIKE 'b%'")},
        {"LIKE, leading %", QStringLiteral("Deu LIKE '%keit'"), where("Deu LIKE '%keit'")},
        {"LIKE, % both sides, OR", QStringLiteral("Rus LIKE '%ab%' OR Deu LIKE '%er'"),
         where("Rus LIKE '%ab%' OR Deu LIKE '%er'")},
        {"UPPER, LIKE, AND, NOT", QStringLiteral("UPPER(Deu) LIKE 'BA%' AND NOT Rus = 'x*'"),
         where("upper(Deu) LIKE 'BA%' AND NOT Rus LIKE 'x%'")},
        {"LOWER", QStringLiteral("LOWER(Deu) = '%1'").arg(deu.toLower()),
         where(QStringLiteral("lower(Deu) = '%1'").arg(deu.toLower()))},
        {"TRIM", QStringLiteral("TRIM(Deu) = '%1'").arg(deu),
         where(QStringLiteral("trim(Deu) = '%1'").arg(deu))},
        {"SUBSTRING", QStringLiteral("SUBSTRING(Deu, 2, 3) = '%1'").arg(deu.mid(1, 3)),
         where(QStringLiteral("substr(Deu, 2, 3) = '%1'").arg(deu.mid(1, 3)))},
        {"AND, OR, NOT of three", QStringLiteral("(Deu = 'b*' OR Deu = 'k*') AND NOT Rus = 'д*'"),
         where(QStringLiteral("(Deu LIKE 'b%' OR Deu LIKE 'k%') AND NOT Rus LIKE 'д%'"))},
        {"IN, ten items", QStringLiteral("Rus IN (%1)").arg(list),
         where(QStringLiteral("Rus IN (%1)").arg(list))},
        {"arithmetic on a number field", QStringLiteral("Nr * 2 + 1 < 1001"),
         where("Nr * 2 + 1 < 1001")},
        {"two fields compared", QStringLiteral("Rus > Deu"), where("Rus > Deu")},
    };
}

} // namespace

// An argument keeps the rows whose shape contains it: "bench_filter IN" times only IN.
int main(int argc, char **argv)
{
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    BenchTable bench;
    for (const int records : {benchRecords(100000), benchRecords(1000000)}) {
        const DictionaryGenerator generator{std::uint32_t(records)};
        const TableData table = tableWithNumbers(generator);
        SqliteDictionary db;
        db.insert(generator);
        addNumbers(db, generator);
        const std::vector<Case> all = cases(generator);
        // Validation alone, against SQLite's preparation of its query: neither may depend
        // on the number of records.
        const double validate = medianMs(101, [&] {
            filter::compileFilter(all[1].filter, table, {}, QStringLiteral("Table1"));
        });
        const double prepare = medianMs(101, [&] {
            sqlite3_stmt *statement = nullptr;
            sqlite3_prepare_v2(db.handle(), all[1].sql.constData(), -1, &statement, nullptr);
            sqlite3_finalize(statement);
        });
        bench.add(QStringLiteral("validate Deu = 'B*'"), records, validate, prepare, 1.0);
        for (const Case &c : all) {
            if (!QString::fromUtf8(c.shape).contains(only))
                continue;
            long long ours = 0;
            long long theirs = 0;
            const double oursMs = medianMs(9, [&] { ours = ourCount(table, c.filter); });
            const double sqliteMs = medianMs(9, [&] { theirs = db.queryInteger(c.sql); });
            bench.add(QString::fromUtf8(c.shape), records, oursMs, sqliteMs, 0.5,
                      QStringLiteral("%1  |  %2").arg(c.filter, QString::fromUtf8(c.sql.mid(32))));
            std::printf("%s, %d records: %lld kept (SQLite %lld)\n", c.shape, records, ours,
                        theirs);
        }
    }
    bench.print();
    return 0;
}
