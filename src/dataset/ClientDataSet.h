#pragma once

#include "dataset/Field.h"
#include "dataset/TableData.h"
#include "system/AtomicFile.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>

namespace sorvane {

class RecordStore;

namespace forms {
struct FileForm;
}

/// The in-memory table of one data file: loaded whole on open, written back whole on close
/// when it changed; a cursor over a view (the current order intersected with the filter);
/// named indexes kept up to date on every post and delete (by its RecordStore); one record at
/// a time in editing. Its objectName is its name in messages ("Table1: Field 'Xyz' not found").
/// Its open, posts and close keep the write rules in dataset/DataFile.h.
///
/// Moves name records, not rows: prior(), next(), setRecNo() and moveToRecord() take the
/// record that the view shows at the target row before the record in editing is posted, and
/// make that record current wherever the post moved it. first() and last() go to the first
/// and the last record of the view after the post.
///
/// Every operation that needs an open dataset throws DataSetError "Cannot perform this
/// operation on a closed dataset" when it is closed. View positions in signals and in
/// valueAt() are 0-based; recNo() is 1-based.
class ClientDataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    enum IndexOption { NoIndexOptions = 0, Unique = 1, CaseInsensitive = 2, Descending = 4 };
    Q_DECLARE_FLAGS(IndexOptions, IndexOption)

    explicit ClientDataSet(const QString &name, QObject *parent = nullptr);
    ~ClientDataSet() override;

    // --- the file --------------------------------------------------------------------
    QString fileName() const;
    /// Stores the path only; it takes effect at the next open and close.
    void setFileName(const QString &path);
    /// Loads the file and replays the journal of posted changes that a run which ended
    /// without writing it back left (see Journal); applies the selected order and, while
    /// filtering is on, the filter text; the first record of the view becomes current. On
    /// failure it stays closed. Every post, deletion, undo and redo is journalled from then
    /// on, for a table read from a file.
    void open();
    /// Opens with a table already in memory instead of reading the file (tests, import);
    /// everything else is as open(), write-back included.
    void openData(TableData table);
    /// Discards an unposted record, writes the table back when a post or delete happened
    /// since open (atomically; a failed write throws and the table stays open and intact),
    /// removes the journal of the posted changes, then releases it. When another program changed
    /// the file since it was opened, its version is kept in a copy first and conflictKept() tells
    /// where. Closing a closed dataset does nothing.
    void close();
    /// Writes the table back now, as close() does when a post or delete since open (or since
    /// the last save) is not in the file, and stays open, with a record in editing left as
    /// it is; the journal of the posted changes is removed and starts anew. For a save that
    /// the session manager asks for at logout.
    void save();
    bool active() const;
    State state() const;
    /// A post or delete happened since open.
    bool changedSinceOpen() const;

    // --- fields (open dataset) ---------------------------------------------------------
    int fieldCount() const;
    const FieldDef &fieldDef(int field) const;
    /// Names compared without regard to case; -1 when there is none.
    int findField(const QString &name) const;
    /// As findField, but throws DataSetError "Field '%s' not found".
    int fieldIndex(const QString &name) const;

    // --- order -----------------------------------------------------------------------
    /// Stored; built the first time it is selected.
    void addIndex(const QString &name, const QString &fields, IndexOptions options = {});
    QString indexName() const;
    /// Selects a named index; on a closed dataset only stored. Posts (or cancels an
    /// unchanged edit) first; the current record stays current.
    void setIndexName(const QString &name);
    QString indexFieldNames() const;
    /// Selects an order by a field list such as "Deu;Rus" (case counting); replaces a
    /// named index. On a closed dataset only stored.
    void setIndexFieldNames(const QString &fields);

    // --- filter ----------------------------------------------------------------------
    QString filter() const;
    void setFilter(const QString &text);
    bool filtered() const;
    void setFiltered(bool on);
    bool filterCaseInsensitive() const;
    void setFilterCaseInsensitive(bool on);
    bool filterPartialCompare() const;
    void setFilterPartialCompare(bool on);

    // --- cursor ----------------------------------------------------------------------
    void first();
    void prior();
    void next();
    void last();
    bool bof() const;
    bool eof() const;
    /// 1-based position of the current record in the view; 0 when the view is empty.
    int recNo() const;
    void setRecNo(int recNo);
    /// Posts a changed record in editing (or cancels an unchanged one), then makes the record
    /// current wherever the post moved it; stays when it is no longer in the view.
    void moveToRecord(RecordId id);
    /// Records in the view (free: never a scan). Throws when closed.
    int recordCount() const;
    /// Searches the view in its order from the first record; moves only when found.
    bool locate(const QString &field, const QString &text, bool partialKey, bool caseInsensitive);

    // --- values ----------------------------------------------------------------------
    /// The current record's value (the edit buffer while editing); null QVariant for null.
    QVariant value(int field) const;
    /// The field's text form of the current record's value; empty for null.
    QString text(int field) const;
    /// The value at a view position (0-based): the edit buffer for the record in editing.
    QVariant valueAt(int row, int field) const;
    QString textAt(int row, int field) const;
    /// Sets a field of the current record; starts editing when browsing. A text that the
    /// field's type cannot take, or that holds a character the data file cannot store (a
    /// control character other than tab and line breaks, U+FFFE, U+FFFF, a lone
    /// surrogate), throws a clear error and changes nothing.
    void setValue(int field, const QVariant &value);

    // --- editing ---------------------------------------------------------------------
    void edit();
    /// A new empty record in the current record's row, before it (at the end when the view
    /// is empty); a post that moves the record away leaves the new one in that row.
    void insert();
    /// A new empty record at the end of the view.
    void append();
    /// Stores the record in editing; a unique-index violation throws and keeps editing.
    /// Emits afterPost().
    void post();
    void cancel();
    /// Deletes the current record (cancels an insertion).
    void deleteRecord();
    /// Posts a changed record first; then fails: "Must apply updates before refreshing
    /// data" when changes are logged, else "Missing data provider or data packet".
    void refresh();
    /// Takes back the last posted change (an edit, an insertion, a deletion) since open, after
    /// posting a changed record in editing; redo() makes an undone change again. The record
    /// becomes current when it is in the view; afterPost() follows as for a post. A change
    /// that would break a unique index throws the key violation and changes nothing. When
    /// every change since open is undone, close() does not write the file.
    void undo();
    void redo();
    bool canUndo() const;
    bool canRedo() const;

    /// The record in editing was changed since editing began.
    bool modified() const;
    /// Posts a changed record in editing, or cancels an unchanged one: every change of
    /// order, position or filter calls this first.
    void checkBrowseMode();

    /// The whole table (all records, hidden or not); valid while open.
    const TableData &data() const;
    /// What the write-back writes for the table in a form: every record, in the file order.
    /// Copies that stand in for the file write this too. Valid while open.
    AtomicFile::Content content(const forms::FileForm &form) const;
    /// The table, the file order and the indexes: empty while closed.
    const RecordStore &store() const;
    /// The id in data() of the record at a view position (0-based), for readers that walk
    /// the view without moving the cursor. A new record not yet posted has none: its id is
    /// not in data(), and callers read it through valueAt().
    RecordId recordIdAt(int row) const;

signals:
    // Each change is announced before it is made (the view is still as it was) and after it
    // (positions and recordCount() are the new ones). A post emits: rowChanged(row) at the
    // record's row, then rowAboutToBeMoved/rowMoved when the order moves it or
    // rowAboutToBeRemoved/rowRemoved when it no longer passes the filter, with
    // currentRowChanged; stateChanged(Browse) (the state is already Browse during the row
    // signals); afterPost(). insert()/append() announce the
    // new row, then currentRowChanged and stateChanged(Insert); cancelling one announces its
    // removal, then currentRowChanged and stateChanged.

    /// Open or close: everything may change.
    void aboutToReset();
    void viewReset();
    /// A new order or filter: the rows are arranged anew (their number may change).
    void layoutAboutToChange();
    void layoutChanged();
    /// A record appears at a view position.
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    /// The record at a view position leaves the view.
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    /// The record at `from` moves so that it stands at `to` afterwards.
    void rowAboutToBeMoved(int from, int to);
    void rowMoved(int from, int to);
    /// The record at a view position changed its values.
    void rowChanged(int row);
    /// The current record moved to another view position (also after a reset or layout
    /// change).
    void currentRowChanged(int row);
    void stateChanged(sorvane::ClientDataSet::State state);
    void afterPost();
    /// The write-back found the file changed by another program since it was opened and
    /// kept that version in a copy at copyPath before replacing it.
    void conflictKept(const QString &copyPath);
    /// The open replayed the journal that a run which ended without writing the dictionary
    /// back had left: that many posted changes are made again.
    void journalRestored(int changes);
    /// The journal was left for another version of the file (another program wrote it
    /// since): that many of its changes were made on a copy of the file, written at
    /// copyPath; the file itself is as it was.
    void journalRecovered(int changes, const QString &copyPath);
    /// A journal that cannot be read, or does not fit the file, was moved to keptPath and
    /// not replayed.
    void journalKeptAside(const QString &keptPath, const QString &reason);
    /// The journal could not be written; the changes reach the file at the close alone.
    void journalFailed(const QString &reason);

private:
    class Private;
    std::unique_ptr<Private> d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ClientDataSet::IndexOptions)

} // namespace sorvane
