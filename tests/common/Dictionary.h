#pragma once

#include "dataset/ClientDataSet.h"
#include "dataset/TableData.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

namespace sorvane::test {

/// Deu/Rus word pairs in the order given: a list of pairs, or "Deu=Rus" texts.
class WordPairs : public QList<std::pair<QString, QString>> {
public:
    using QList::QList;
    WordPairs() = default;
    WordPairs(const QList<std::pair<QString, QString>> &pairs) : QList(pairs) {}
    /// From "Deu=Rus" entries: Deu before the first "=", Rus after it.
    WordPairs(const QStringList &entries);
    WordPairs(std::initializer_list<QString> entries) : WordPairs(QStringList(entries)) {}
};

/// The width both fields of a built dictionary get unless a test asks for another.
constexpr int kWordWidth = 40;

/// A dictionary table (Deu, Rus) holding the pairs in the order given.
TableData dictionary(const WordPairs &pairs, int width = kWordWidth);

/// A dictionary of n generated pairs "w0000000" / "с0000000", "w0000001" / "с0000001", …
TableData generatedDictionary(int n);

/// A dictionary of n records (Deu, Rus, Nr) that is hard to sort: words from a few
/// syllables, so that many agree in their first eight letters, in upper and lower case, with
/// umlauts, "ß" and "ё", some words repeated and some null; Nr holds the record's number.
/// The same seed gives the same table.
TableData tangledDictionary(int n, quint32 seed);

/// Four everyday words, not in German order: Haus, Baum, Katze, Apfel.
const WordPairs &sampleWords();

/// The live records of a table in id order (the order a data file holds them).
WordPairs wordPairsOf(const TableData &table);

/// One field of the dataset's view, top to bottom.
QStringList column(const ClientDataSet &set, int field);
/// The Deu values of the view, top to bottom.
QStringList deuColumn(const ClientDataSet &set);

/// The message an action throws, or an empty string when it throws nothing.
QString errorOf(const std::function<void()> &action);

} // namespace sorvane::test

Q_DECLARE_METATYPE(sorvane::test::WordPairs)
