#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <functional>

namespace sorvane {

class ClientDataSet;

/// The plain-text report of a dataset's view: ordered by "Deu;Rus", a header of field
/// names when there is a record, then one line per record; every value is followed by
/// eight spaces and every line by CR LF. Its bytes are those of the program's text files
/// (TextFile): Windows-1251 when every character fits, otherwise UTF-8 behind a mark.
class TextReport {
public:
    /// The field indexes of the columns, in display order.
    using Columns = std::function<QVector<int>()>;

    /// Sets the order "Deu;Rus" (it stays, also when a later step fails), walks the view
    /// from its first record (the last record is current afterwards) and returns the
    /// whole file's bytes. Throws what the dataset throws.
    static QByteArray build(ClientDataSet &dataSet, const Columns &columns);

    /// The columns of every field in file order.
    static Columns allFields(const ClientDataSet &dataSet);
};

} // namespace sorvane
