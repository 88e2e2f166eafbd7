// Posts in every state of the view: a post that moves a record far, an insertion, a deletion
// and an undo, under each order, each with no filter, a letter filter and a typed filter. A
// change places its one record from the record itself, so its cost must not depend on the
// order or the filter; each row is held to a budget of a few milliseconds.
#include "common/BenchTable.h"
#include "common/DictionaryGenerator.h"
#include "dataset/ClientDataSet.h"

#include <QCoreApplication>
#include <functional>

using namespace sorvane;
using namespace sorvane::bench;

namespace {

// What one change of one record may take in the engine.
constexpr double kChangeBudgetMs = 5;
constexpr int kRuns = 5;

struct Order {
    const char *label;
    std::function<void(ClientDataSet &)> select;
};

struct Filter {
    const char *label;
    QString text; // empty: no filter
};

struct Operation {
    const char *label;
    std::function<void(ClientDataSet &, int round)> prepare;
    std::function<void(ClientDataSet &, int round)> run;
};

void benchSize(int n, BenchTable &table)
{
    ClientDataSet set(QStringLiteral("Table1"));
    set.addIndex(QStringLiteral("indD"), QStringLiteral("Deu"), ClientDataSet::Unique);
    set.addIndex(QStringLiteral("indR"), QStringLiteral("Rus"));
    set.openData(DictionaryGenerator{std::uint32_t(n)}.table());

    const std::vector<Order> orders = {
        {"indD", [](ClientDataSet &s) { s.setIndexName(QStringLiteral("indD")); }},
        {"indR", [](ClientDataSet &s) { s.setIndexName(QStringLiteral("indR")); }},
        {"Deu;Rus", [](ClientDataSet &s) { s.setIndexFieldNames(QStringLiteral("Deu;Rus")); }},
        {"no order", [](ClientDataSet &s) { s.setIndexName(QString()); }},
    };
    // Both filters keep the words that begin with B, so a record moved among them stays.
    const std::vector<Filter> filters = {
        {"no filter", QString()},
        {"letter filter", QStringLiteral("Deu = 'B*'")},
        {"typed filter", QStringLiteral("UPPER(Deu) LIKE 'B%' AND NOT Rus = 'x*'")},
    };
    const auto middle = [](ClientDataSet &s) { s.setRecNo(s.recordCount() / 2); };
    const std::vector<Operation> operations = {
        {"post moving Deu far",
         // From the top to the end of the B words and back.
         [](ClientDataSet &s, int round) { round % 2 ? s.last() : s.first(); },
         [](ClientDataSet &s, int round) {
             s.setValue(
                 0, (round % 2 ? QStringLiteral("Baaa%1") : QStringLiteral("Bzzz%1")).arg(round));
             s.post();
         }},
        {"insertion", [&](ClientDataSet &s, int) { middle(s); },
         [](ClientDataSet &s, int round) {
             s.insert();
             s.setValue(0, QStringLiteral("Bneu%1").arg(round));
             s.setValue(1, QStringLiteral("новое"));
             s.post();
         }},
        {"deletion", [&](ClientDataSet &s, int) { middle(s); },
         [](ClientDataSet &s, int) { s.deleteRecord(); }},
        {"undo of a post",
         [&](ClientDataSet &s, int round) {
             middle(s);
             s.setValue(0, QStringLiteral("Bzurück%1").arg(round));
             s.post();
         },
         [](ClientDataSet &s, int) { s.undo(); }},
    };

    int round = 0;
    for (const Order &order : orders) {
        for (const Filter &filter : filters) {
            order.select(set);
            set.setFilter(filter.text);
            set.setFiltered(!filter.text.isEmpty());
            for (const Operation &operation : operations) {
                const double ms = medianMs(
                    kRuns, [&] { operation.run(set, round); },
                    [&] { operation.prepare(set, ++round); });
                table.add(QStringLiteral("%1, %2, %3")
                              .arg(QLatin1String(operation.label), QLatin1String(order.label),
                                   QLatin1String(filter.label)),
                          n, ms, kChangeBudgetMs, 1.0,
                          round == kRuns ? QStringLiteral("ours: the engine's change of one "
                                                          "record; against: a budget of 5 ms")
                                         : QString());
            }
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    BenchTable table;
    for (int n : {benchRecords(10000), benchRecords(1000000)})
        benchSize(n, table);
    table.print();
    return 0;
}
