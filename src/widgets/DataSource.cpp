/*
 * Adapts a ClientDataSet to a Qt table model: rows are records and columns are fields, with
 * display text from textAt and edit values from valueAt. setDataSet resets the model around the
 * swap. connectDataSet relays each dataset notification to the matching model begin/end call, so
 * views follow inserts, removals, moves and single-row changes without a reset. setData moves the
 * dataset to the edited row before writing, and in Browse state it skips a value the record
 * already holds.
 */
#include "widgets/DataSource.h"

namespace sorvane {

DataSource::DataSource(QObject *parent) : QAbstractTableModel(parent) {}

void DataSource::setDataSet(ClientDataSet *dataSet)
{
    // Binding the same dataset again causes neither a reset nor dataSetChanged.
    if (dataSet == m_dataSet)
        return;
    // The reset begins before the swap, so views drop rows counted against the old dataset before
    // rowCount reads the new one.
    beginResetModel();
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (dataSet)
        connectDataSet();
    endResetModel();
    emit dataSetChanged();
}

void DataSource::connectDataSet()
{
    ClientDataSet *set = m_dataSet;
    // Every model begin call is paired with the dataset's matching completion signal, so the
    // dataset must send its notifications in pairs.
    connect(set, &ClientDataSet::aboutToReset, this, &DataSource::beginResetModel);
    connect(set, &ClientDataSet::viewReset, this, &DataSource::endResetModel);
    connect(set, &ClientDataSet::layoutAboutToChange, this,
            [this] { emit layoutAboutToBeChanged(); });
    connect(set, &ClientDataSet::layoutChanged, this, [this] {
        dropPersistentIndexes();
        emit layoutChanged();
    });
    connect(set, &ClientDataSet::rowAboutToBeInserted, this,
            [this](int row) { beginInsertRows(QModelIndex(), row, row); });
    connect(set, &ClientDataSet::rowInserted, this, &DataSource::endInsertRows);
    connect(set, &ClientDataSet::rowAboutToBeRemoved, this,
            [this](int row) { beginRemoveRows(QModelIndex(), row, row); });
    connect(set, &ClientDataSet::rowRemoved, this, &DataSource::endRemoveRows);
    // Moving row 2 to row 5 passes 6 as the model's destination, while moving row 5 to row 2
    // passes 2 unchanged.
    connect(set, &ClientDataSet::rowAboutToBeMoved, this, [this](int from, int to) {
        // The model counts the destination before the move, the dataset after it.
        beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    });
    connect(set, &ClientDataSet::rowMoved, this, &DataSource::endMoveRows);
    // A changed record repaints all of its cells, for both the display and edit roles.
    connect(set, &ClientDataSet::rowChanged, this, [this](int row) {
        emit dataChanged(index(row, 0), index(row, columnCount() - 1),
                         {Qt::DisplayRole, Qt::EditRole});
    });
    // The pointer is cleared inside a reset so that views drop the rows; dataSetChanged then lets
    // bound controls rebind.
    connect(set, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_dataSet = nullptr;
        endResetModel();
        emit dataSetChanged();
    });
}

void DataSource::dropPersistentIndexes()
{
    const QModelIndexList old = persistentIndexList();
    // QModelIndexList(old.size()) holds that many default, invalid indexes, so every persistent
    // index becomes invalid.
    changePersistentIndexList(old, QModelIndexList(old.size()));
}

void DataSource::updateRecord()
{
    emit updateDataRequested();
}

int DataSource::rowCount(const QModelIndex &parent) const
{
    // With no active dataset the table has no rows or columns, and a valid parent has no children
    // because the table is flat.
    return parent.isValid() || !hasRows() ? 0 : m_dataSet->recordCount();
}

int DataSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !hasRows() ? 0 : m_dataSet->fieldCount();
}

QVariant DataSource::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !hasRows() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    if (role == Qt::DisplayRole)
        return m_dataSet->textAt(index.row(), index.column());
    const QVariant value = m_dataSet->valueAt(index.row(), index.column());
    // A null value is edited as an empty text.
    return value.isNull() ? QVariant(QString()) : value;
}

QVariant DataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    // columnCount is 0 for an inactive dataset, so fieldDef is read only while the dataset is
    // active.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < columnCount())
        return m_dataSet->fieldDef(section).name;
    return {};
}

Qt::ItemFlags DataSource::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool DataSource::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // A row at or past the record count is refused, for example an index taken before a removal.
    if (!index.isValid() || role != Qt::EditRole || !hasRows() ||
        index.row() >= m_dataSet->recordCount())
        return false;
    const int field = index.column();
    // The cell names its record: it becomes current wherever leaving the record in editing
    // moves it.
    if (m_dataSet->recNo() != index.row() + 1)
        m_dataSet->moveToRecord(m_dataSet->recordIdAt(index.row()));
    // The row is read back from the dataset after the move instead of being taken from the index.
    const int row = m_dataSet->recNo() - 1;
    // Writing back what a record already holds does not put it into editing.
    const bool unchanged = value.typeId() == QMetaType::QString
                               ? m_dataSet->textAt(row, field) == value.toString()
                               : m_dataSet->valueAt(row, field) == value;
    // In Edit or Insert state even an unchanged value is written.
    if (unchanged && m_dataSet->state() == ClientDataSet::State::Browse)
        return true;
    m_dataSet->setValue(field, value);
    return true;
}

} // namespace sorvane
