#pragma once

#include "dataset/ClientDataSet.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace sorvane {

/// The table model that binds data-aware controls to one ClientDataSet, with automatic
/// editing: writing a cell moves the dataset to that record and puts it into editing.
/// Columns are the dataset's fields in file order, titled with their names. Rows and values
/// are read from the dataset as it stands; each of its notifications becomes the model
/// signal of the same meaning, one to one: an edit of one record never resets the model,
/// and a new order or filter is a layout change, which keeps the columns (their order and
/// widths in a view).
class DataSource : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);

    ClientDataSet *dataSet() const { return m_dataSet; }
    void setDataSet(ClientDataSet *dataSet);

    /// Asks every bound control to write what its open editor holds into the current
    /// record; controls that act on the dataset call it first.
    void updateRecord();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    /// Makes the row the current record when it is not, then sets the field's value, which
    /// starts editing. Throws the dataset's error (a failed post while leaving the record
    /// in editing, a value the field cannot take).
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    /// Another dataset was bound (or none).
    void dataSetChanged();
    /// Bound controls write their pending input into the current record now.
    void updateDataRequested();

private:
    void connectDataSet();
    /// Rows are arranged anew: persistent indexes cannot follow them, so they are dropped;
    /// views take the current record from the dataset.
    void dropPersistentIndexes();
    bool hasRows() const { return m_dataSet && m_dataSet->active(); }

    QPointer<ClientDataSet> m_dataSet;
};

} // namespace sorvane
