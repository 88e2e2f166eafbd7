#include "dataset/ClientDataSet.h"

#include "dataset/DataFile.h"
#include "dataset/DataSetError.h"
#include "dataset/EditHistory.h"
#include "dataset/FileBytes.h"
#include "dataset/Journal.h"
#include "dataset/JournalReplay.h"
#include "dataset/RecordStore.h"
#include "dataset/RecoveryCopy.h"
#include "dataset/ValueSearch.h"
#include "dataset/WrittenTable.h"
#include "dataset/filter/FilterCondition.h"
#include "dataset/filter/MatchingRecords.h"
#include "dataset/forms/FormRegistry.h"
#include "dataset/forms/packet/XmlCharacters.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>
#include <algorithm>
#include <optional>

namespace sorvane {

namespace {

// Stands in the view for a new record that is not stored yet.
constexpr RecordId kPendingRecord = 0xFFFFFFFFu;
constexpr RecordId kNoRecord = RecordStore::kNoRecord;

// An integer field declared with 2 or 4 bytes keeps its size in the written packet, so it
// takes only the values that size holds.
bool fitsIntegerSize(const FieldDef &def, const QVariant &value)
{
    if (def.type != FieldType::Integer || def.integerBytes >= 8)
        return true;
    const qint64 limit = qint64(1) << (8 * def.integerBytes - 1);
    const qint64 n = value.toLongLong();
    return n >= -limit && n < limit;
}

// A typed or pasted text must stay storable in both forms of the data file: the XML form
// cannot carry control characters other than tab and line breaks, U+FFFE, U+FFFF or a
// lone surrogate, and a dictionary has no use for them. Refusing them here, with a clear
// message, is better than a write-back that fails at the end of the session.
void requireStorableText(const FieldDef &def, const QString &text)
{
    const qsizetype unfit = forms::packet::XmlCharacters::firstUnfit(text);
    if (unfit >= 0)
        throw Error(QStringLiteral("Field '%1' cannot hold the character %2: the dictionary "
                                   "file cannot store it")
                        .arg(def.name, forms::packet::XmlCharacters::codeAt(text, unfit)));
}

// The table of a file's bytes. A file that cannot be read may have been left damaged by an
// interrupted write-back, whose new content then waits in a recovery copy: the error names
// the newest one.
TableData readDictionary(const QString &fileName, const ByteSource &file)
{
    try {
        return forms::FormRegistry::readPacket(file);
    } catch (const Error &e) {
        const QString copy = RecoveryCopy::latest(fileName);
        if (copy.isEmpty())
            throw;
        throw Error(
            e.message() +
            QStringLiteral(". The newest recovery copy of this dictionary is \"%1\"").arg(copy));
    }
}

} // namespace

class ClientDataSet::Private {
public:
    explicit Private(ClientDataSet *owner) : q(owner) {}

    ClientDataSet *q;
    QString fileName;
    // The version of the file that was read, so that the write-back notices another
    // program's change; null for a table that did not come from the file.
    FileVersion fileVersion;
    State state = State::Inactive;
    bool changed = false;
    RecordStore store;
    EditHistory history;

    // The journal of the posted changes, started by the first one; null while none was
    // posted, and for a table that did not come from a file.
    std::unique_ptr<Journal> journal;
    // A write to the journal failed: it is not written again until the next open.
    bool journalRefused = false;
    // The open completed an interrupted rewrite of the file, which holds the journal's
    // changes then.
    bool rewriteCompleted = false;
    bool journalSyncQueued = false;
    // What taking up a journal at the open found, told once the dataset is open.
    struct JournalNotice {
        int restored = 0;
        int recovered = 0;
        QString recoveredCopy;
        QString damagedCopy;
        QString damagedReason;
        QString resumePath;
        qint64 resumeLength = 0;
    } journalNotice;

    std::vector<IndexDefinition> definitions;
    QString indexName;
    QString indexFieldNames;

    QString filterText;
    bool filtered = false;
    bool filterCaseInsensitive = true;
    bool filterPartialCompare = true;

    /// The row of a new record that is not stored yet (-1: none): it stands in the store's
    /// view before the record there, until it is posted or cancelled.
    int pendingRow = -1;
    int current = -1;
    int holdingCurrent = 0;
    bool heldMove = false;
    bool bof = true;
    bool eof = true;

    QVector<QVariant> buffer;
    RecordId editId = kNoRecord;
    /// The record a new one was inserted before, for its place in the file order.
    RecordId insertAnchor = kNoRecord;
    bool modified = false;

    const TableData &table() const { return store.table(); }
    DataSetError error(const QString &message) const
    {
        return DataSetError(q->objectName(), message);
    }
    void requireActive() const
    {
        if (state == State::Inactive)
            throw error(QStringLiteral("Cannot perform this operation on a closed dataset"));
    }
    void requireField(int field) const
    {
        if (field < 0 || field >= table().fieldCount())
            throw error(QStringLiteral("Field index %1 out of range").arg(field));
    }
    bool editing() const { return state == State::Edit || state == State::Insert; }
    /// Drops the edit buffer and returns to browsing; the caller tells the grid.
    void leaveEditing()
    {
        buffer.clear();
        editId = kNoRecord;
        insertAnchor = kNoRecord;
        modified = false;
        state = State::Browse;
    }

    const IndexDefinition *findDefinition(const QString &name) const
    {
        for (const IndexDefinition &definition : definitions) {
            if (definition.name.compare(name, Qt::CaseInsensitive) == 0)
                return &definition;
        }
        return nullptr;
    }
    /// Selects the order of a named index or of a field list (at most one of them not
    /// empty) in the store; a failure changes nothing.
    void selectOrder(const QString &name, const QString &fields,
                     const RecordStore::Relayout &relayout = {})
    {
        std::optional<IndexDefinition> definition;
        if (!name.isEmpty()) {
            const IndexDefinition *named = findDefinition(name);
            if (!named)
                throw error(QStringLiteral("Index '%1' not found").arg(name));
            definition = *named;
        } else if (!fields.isEmpty()) {
            definition = IndexDefinition{{}, fields};
        }
        store.selectOrder(definition, q->objectName(), relayout);
        indexName = name;
        indexFieldNames = fields;
    }

    std::unique_ptr<filter::FilterCondition> compile(const QString &text, const TableData &data,
                                                     bool caseInsensitive, bool partial) const
    {
        const QString point = QLocale::system().decimalPoint();
        const filter::FilterOptions options{caseInsensitive, partial,
                                            point.isEmpty() ? QLatin1Char('.') : point.front()};
        return filter::compileFilter(text, data, options, q->objectName());
    }

    /// Validates a filter text with the given options and, when it is accepted, stores it
    /// and restricts the view to it from its first record; a rejected text changes nothing.
    void applyFilter(const QString &text, bool caseInsensitive, bool partial)
    {
        std::shared_ptr<const filter::FilterCondition> accepted =
            compile(text, table(), caseInsensitive, partial);
        filterText = text;
        filterCaseInsensitive = caseInsensitive;
        filterPartialCompare = partial;
        changeLayout(kNoRecord, [&](const RecordStore::Relayout &relayout) {
            store.setFilter(std::move(accepted), relayout);
        });
    }

    int rowCount() const { return int(store.view().size()) + (pendingRow >= 0 ? 1 : 0); }
    /// The record shown at a row; kPendingRecord for a new one not stored yet.
    RecordId idAt(int row) const
    {
        if (pendingRow >= 0 && row >= pendingRow)
            return row == pendingRow ? kPendingRecord : store.view()[std::size_t(row) - 1];
        return store.view()[std::size_t(row)];
    }
    static int rowOf(std::size_t viewPosition)
    {
        return viewPosition == Change::kNowhere ? -1 : int(viewPosition);
    }
    int clampedRow(int row) const
    {
        return rowCount() == 0 ? -1 : std::clamp(row, 0, rowCount() - 1);
    }
    /// The view row of a record, looked for near a row first; -1 when it is not in the view.
    int rowOf(RecordId id, int near) const
    {
        for (int row = near - 1; row <= near + 1; ++row) {
            if (row >= 0 && row < rowCount() && idAt(row) == id)
                return row;
        }
        if (id == kPendingRecord)
            return pendingRow;
        if (id == kNoRecord)
            return -1;
        const int row = rowOf(store.viewPosition(id));
        return row >= 0 && pendingRow >= 0 && row >= pendingRow ? row + 1 : row;
    }
    /// Tells that the current row changed, unless a move holds that back until it is done.
    void currentMoved()
    {
        if (holdingCurrent > 0)
            heldMove = true;
        else
            emit q->currentRowChanged(current);
    }
    void moveTo(int row)
    {
        if (row == current)
            return;
        current = row;
        currentMoved();
    }
    void setState(State s)
    {
        if (s == state)
            return;
        state = s;
        emit q->stateChanged(s);
    }
    /// Puts the cursor on a record of a view just built: it stays current when it is in the
    /// view, otherwise the first record is.
    void placeCursor(RecordId keep)
    {
        const int row = keep == kNoRecord ? -1 : rowOf(keep, current);
        current = row >= 0 ? row : (rowCount() == 0 ? -1 : 0);
        bof = row < 0;
        eof = rowCount() == 0;
    }
    /// A new order or filter: the store arranges its view anew in one layout change, which
    /// it announces once the new order is ready (a failure before announces nothing).
    void changeLayout(RecordId keep,
                      const std::function<void(const RecordStore::Relayout &)> &arrange)
    {
        arrange([this] { emit q->layoutAboutToChange(); });
        placeCursor(keep);
        emit q->layoutChanged();
        emit q->currentRowChanged(current);
    }
    RecordId currentRecord() const { return current >= 0 ? idAt(current) : kNoRecord; }
    /// Leaves the record in editing for the record that the view shows at `row` now: that
    /// record is named before the post (which may move it or others) and becomes current
    /// after it. The current row itself names the record in editing, which the post moves.
    void goToShownRow(int row)
    {
        const int before = current;
        const bool own = row == current;
        const RecordId target = row >= 0 && row < rowCount() ? idAt(row) : kNoRecord;
        {
            // Where the post puts the cursor on its way is not worth showing: one
            // currentRowChanged tells where the move ends.
            ++holdingCurrent;
            heldMove = false;
            const auto release = qScopeGuard([this] { --holdingCurrent; });
            q->checkBrowseMode();
        }
        if (!own && rowCount() > 0) {
            const int now = target == kNoRecord ? -1 : rowOf(target, row);
            current = now >= 0 ? now : clampedRow(row);
        }
        if (current != before || heldMove)
            emit q->currentRowChanged(current);
    }

    void activate(TableData data, const FileVersion &version = {});
    void writeBack();
    /// Replays the journal that a run which ended without writing the dictionary back
    /// left for this version of its file into the store, or into a recovered copy when the
    /// file changed since; one that cannot be read or does not fit is kept aside.
    void takeUpJournal(const FileVersion &version);
    /// The file holds what a write-back that the journal announced wrote.
    bool holdsWhatWasWritten(const Journal::Contents &contents) const;
    /// Moves an unusable journal out of the way, so that it never blocks an open.
    void keepJournalAside(const QString &path, const QString &reason);
    /// Appends a posted change to the journal; it reaches the disk before the next event.
    void journalled(const JournalEntry &entry);
    void syncJournal();
    void refuseJournal(const Error &failure);
    QVector<QVariant> valuesOf(RecordId id) const;
    void post();
    void startInsert(int row, RecordId anchor);
    /// The rows a change of the store takes its record from and to; -1 where it is not in
    /// the view.
    struct Rows {
        int from = -1;
        int to = -1;
    };
    /// Tells of a change before the store makes it, with the rows it takes: the record's row
    /// shows its new values, then the record is announced as moving, arriving or leaving.
    RecordStore::Announce announcer(Rows &rows);
    /// Completes what announcer() told once the store made the change; the record becomes
    /// current when it is in the view.
    void showChange(const Rows &rows);
    /// Undoes or redoes one step of the history through the same path as a post.
    void replay(bool undo);
};

void ClientDataSet::Private::activate(TableData data, const FileVersion &version)
{
    // Everything that can fail is done before the dataset takes the table, so a failure
    // leaves it closed and as it was.
    store = RecordStore(std::move(data));
    history.clear();
    journalNotice = {};
    journalRefused = false;
    // Replayed before any order is built, so that no change of it moves entries of an index.
    if (!version.isNull())
        takeUpJournal(version);
    try {
        std::shared_ptr<const filter::FilterCondition> condition;
        if (filtered)
            condition = compile(filterText, table(), filterCaseInsensitive, filterPartialCompare);
        selectOrder(indexName, indexFieldNames);
        store.setFilter(std::move(condition));
    } catch (...) {
        store = RecordStore();
        history.clear();
        throw;
    }
    emit q->aboutToReset();
    changed = journalNotice.restored > 0 && !history.matchesFile();
    fileVersion = version;
    state = State::Browse;
    current = -1;
    placeCursor(kNoRecord);
    emit q->viewReset();
    emit q->currentRowChanged(current);
    emit q->stateChanged(state);

    const JournalNotice notice = journalNotice;
    if (!notice.resumePath.isEmpty()) {
        try {
            journal = Journal::resume(notice.resumePath, notice.resumeLength);
        } catch (const Error &e) {
            refuseJournal(e);
        }
    }
    if (!notice.damagedCopy.isEmpty())
        emit q->journalKeptAside(notice.damagedCopy, notice.damagedReason);
    if (!notice.recoveredCopy.isEmpty())
        emit q->journalRecovered(notice.recovered, notice.recoveredCopy);
    if (notice.restored > 0)
        emit q->journalRestored(notice.restored);
}

void ClientDataSet::Private::takeUpJournal(const FileVersion &version)
{
    const QString path = Journal::find(fileName);
    if (path.isEmpty())
        return;
    Journal::Contents contents;
    try {
        contents = Journal::read(path);
    } catch (const Error &e) {
        keepJournalAside(path, e.message());
        return;
    }
    if (contents.entries.empty() || rewriteCompleted) {
        QFile::remove(path);
        return;
    }
    if (contents.version != version && holdsWhatWasWritten(contents)) {
        // Killed after the write-back and before the journal was removed.
        QFile::remove(path);
        return;
    }
    if (contents.version == version) {
        try {
            JournalReplay replay(store, history, true);
            for (const JournalEntry &entry : contents.entries)
                replay.apply(entry);
        } catch (const Error &e) {
            // Rare enough to read the file again rather than keep a copy of every table.
            keepJournalAside(path, e.message());
            const std::unique_ptr<FileBytes> file = DataFile::open(fileName);
            if (!file)
                throw error(QStringLiteral("Missing data provider or data packet"));
            store = RecordStore(readDictionary(fileName, *file));
            history.clear();
            return;
        }
        journalNotice.restored = int(std::count_if(
            contents.entries.begin(), contents.entries.end(),
            [](const JournalEntry &entry) { return entry.kind != JournalEntry::Kind::Written; }));
        journalNotice.resumePath = path;
        journalNotice.resumeLength = contents.completeLength;
        return;
    }
    if (QFileInfo(contents.dictionary) != QFileInfo(fileName)) {
        keepJournalAside(path, QStringLiteral("The journal belongs to the dictionary \"%1\"")
                                   .arg(contents.dictionary));
        return;
    }
    // Another program wrote the file since: the changes go to a copy, the file stays as
    // it is.
    RecordStore copy(table());
    EditHistory copyHistory;
    JournalReplay replay(copy, copyHistory, false);
    int applied = 0;
    try {
        for (const JournalEntry &entry : contents.entries)
            applied += replay.apply(entry) ? 1 : 0;
    } catch (const Error &e) {
        keepJournalAside(path, e.message());
        return;
    }
    const QString written = RecoveryCopy::keep(
        fileName, RecoveryCopy::kRecovered,
        writtenContent(copy, forms::FormRegistry::writeBackForm(fileName)),
        QStringList{QFileInfo(fileName).absolutePath()} + RecoveryCopy::directories());
    if (written.isEmpty()) {
        keepJournalAside(path, QStringLiteral("No copy of the dictionary could be written"));
        return;
    }
    QFile::remove(path);
    journalNotice.recovered = applied;
    journalNotice.recoveredCopy = written;
}

bool ClientDataSet::Private::holdsWhatWasWritten(const Journal::Contents &contents) const
{
    const JournalEntry &last = contents.entries.back();
    if (last.kind != JournalEntry::Kind::Written || last.after.size() != 2)
        return false;
    const QByteArray bytes = DataFile::read(fileName);
    return bytes.size() == last.after[0].toLongLong() &&
           DataFile::crcOf(bytes) == last.after[1].toUInt();
}

void ClientDataSet::Private::keepJournalAside(const QString &path, const QString &reason)
{
    const QString aside = path + QStringLiteral(".damaged-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    journalNotice.damagedCopy = QFile::rename(path, aside) ? aside : path;
    journalNotice.damagedReason = reason;
}

void ClientDataSet::Private::journalled(const JournalEntry &entry)
{
    if (journalRefused || fileName.isEmpty() || fileVersion.isNull())
        return;
    try {
        if (!journal)
            journal = Journal::start(fileName, fileVersion);
        journal->append(entry);
    } catch (const Error &e) {
        refuseJournal(e);
        return;
    }
    // Posts that come faster than a sync takes share one.
    if (!journalSyncQueued) {
        journalSyncQueued = true;
        QMetaObject::invokeMethod(
            q, [this] { syncJournal(); }, Qt::QueuedConnection);
    }
}

void ClientDataSet::Private::syncJournal()
{
    journalSyncQueued = false;
    if (!journal || journalRefused)
        return;
    try {
        journal->sync();
    } catch (const Error &e) {
        refuseJournal(e);
    }
}

void ClientDataSet::Private::refuseJournal(const Error &failure)
{
    // Told once; the write-back at the close still takes the changes.
    journalRefused = true;
    emit q->journalFailed(failure.message());
}

QVector<QVariant> ClientDataSet::Private::valuesOf(RecordId id) const
{
    QVector<QVariant> values(table().fieldCount());
    for (int field = 0; field < table().fieldCount(); ++field)
        values[field] = table().value(id, field);
    return values;
}

void ClientDataSet::Private::writeBack()
{
    // The packet goes to the file block by block, straight from the table's texts. The
    // journal learns what the file will hold before it does.
    const QString conflict = DataFile::write(
        fileName, writtenContent(store, forms::FormRegistry::writeBackForm(fileName)), &fileVersion,
        [this](qint64 size, quint32 crc) {
            if (!journal || journalRefused)
                return;
            JournalEntry written;
            written.kind = JournalEntry::Kind::Written;
            written.after = {QVariant(size), QVariant(crc)};
            journalled(written);
            syncJournal();
        });
    if (!conflict.isEmpty())
        emit q->conflictKept(conflict);
}

RecordStore::Announce ClientDataSet::Private::announcer(Rows &rows)
{
    return [this, &rows](const Change &change) {
        // A new record in editing stands in its own row until it is stored.
        rows.from = pendingRow >= 0 ? pendingRow : rowOf(change.from);
        rows.to = rowOf(change.to);
        if (change.kind != Change::Kind::Remove && rows.from >= 0)
            emit q->rowChanged(rows.from);
        if (rows.from >= 0 && rows.to < 0)
            emit q->rowAboutToBeRemoved(rows.from);
        else if (rows.from < 0 && rows.to >= 0)
            emit q->rowAboutToBeInserted(rows.to);
        else if (rows.from >= 0 && rows.to != rows.from)
            emit q->rowAboutToBeMoved(rows.from, rows.to);
    };
}

void ClientDataSet::Private::showChange(const Rows &rows)
{
    pendingRow = -1;
    if (rows.from >= 0 && rows.to < 0) {
        current = clampedRow(rows.from);
        emit q->rowRemoved(rows.from);
        currentMoved();
    } else if (rows.from < 0 && rows.to >= 0) {
        current = rows.to;
        emit q->rowInserted(rows.to);
        currentMoved();
    } else if (rows.from >= 0 && rows.to != rows.from) {
        current = rows.to;
        emit q->rowMoved(rows.from, rows.to);
        currentMoved();
    } else if (rows.to >= 0) {
        moveTo(rows.to);
    }
}

void ClientDataSet::Private::post()
{
    const bool inserting = state == State::Insert;
    const RecordId anchor = insertAnchor;
    Rows rows;
    const RecordStore::Announce announce = announcer(rows);
    // The record is browsed from the moment it is stored; its row shows the stored values.
    const auto stored = [&](const Change &change) {
        state = State::Browse;
        announce(change);
    };
    Change change = inserting ? store.insert(buffer, insertAnchor, stored)
                              : store.update(editId, buffer, stored);
    changed = true;
    leaveEditing();
    showChange(rows);
    JournalEntry entry;
    entry.kind = inserting ? JournalEntry::Kind::Insert : JournalEntry::Kind::Update;
    entry.id = change.id;
    entry.anchor = anchor == kNoRecord ? JournalEntry::kAtEnd : anchor;
    // An insertion names its place by the record after it, by values too.
    entry.before = inserting && anchor != kNoRecord ? valuesOf(anchor) : change.before;
    entry.after = change.after;
    journalled(entry);
    history.record(std::move(change));
    emit q->stateChanged(state);
}

void ClientDataSet::Private::replay(bool undo)
{
    q->checkBrowseMode();
    if (undo ? !history.canUndo() : !history.canRedo())
        return;
    Rows rows;
    history.step(store, undo, announcer(rows));
    JournalEntry entry;
    entry.kind = undo ? JournalEntry::Kind::Undo : JournalEntry::Kind::Redo;
    journalled(entry);
    changed = !history.matchesFile();
    showChange(rows);
    emit q->afterPost();
}

void ClientDataSet::Private::startInsert(int row, RecordId anchor)
{
    emit q->rowAboutToBeInserted(row);
    buffer = QVector<QVariant>(table().fieldCount());
    editId = kPendingRecord;
    insertAnchor = anchor;
    modified = false;
    pendingRow = row;
    current = row;
    bof = eof = false;
    state = State::Insert;
    emit q->rowInserted(row);
    currentMoved();
    emit q->stateChanged(state);
}

ClientDataSet::ClientDataSet(const QString &name, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>(this))
{
    setObjectName(name);
}

ClientDataSet::~ClientDataSet()
{
    // A destructor cannot report; the owner closes first to hear about a failed write-back.
    try {
        close();
    } catch (const std::exception &e) {
        qCritical("%s", e.what());
    } catch (...) {
        qCritical("%s: the table could not be closed", qPrintable(objectName()));
    }
}

QString ClientDataSet::fileName() const
{
    return d->fileName;
}

void ClientDataSet::setFileName(const QString &path)
{
    d->fileName = path;
}

void ClientDataSet::open()
{
    if (active())
        return;
    // A write-back killed while it rewrote the file in place is completed first; the file
    // then holds every journalled change.
    d->rewriteCompleted = !d->fileName.isEmpty() &&
                          AtomicFile::completeRewrite(d->fileName, RecoveryCopy::directories());
    std::unique_ptr<FileBytes> file = DataFile::open(d->fileName);
    if (!file || file->size() == 0)
        throw d->error(QStringLiteral("Missing data provider or data packet"));
    TableData table = readDictionary(d->fileName, *file);
    const FileVersion version = file->version();
    file.reset(); // closed before the orders are built
    d->activate(std::move(table), version);
}

void ClientDataSet::openData(TableData table)
{
    if (active())
        return;
    d->activate(std::move(table));
}

void ClientDataSet::close()
{
    if (!active())
        return;
    cancel();
    if (d->changed && !d->fileName.isEmpty())
        d->writeBack();
    // The file holds every change now. A close without a file name (the work went to a
    // recovery copy) keeps the journal for the next open of the dictionary.
    if (d->journal && !d->fileName.isEmpty())
        d->journal->remove();
    d->journal.reset();
    emit aboutToReset();
    d->store = RecordStore();
    d->history.clear();
    d->changed = false;
    d->current = -1;
    d->bof = d->eof = true;
    d->state = State::Inactive;
    emit viewReset();
    emit currentRowChanged(-1);
    emit stateChanged(State::Inactive);
}

void ClientDataSet::save()
{
    d->requireActive();
    if (d->fileName.isEmpty())
        return;
    if (d->changed) {
        d->writeBack();
        d->history.markWritten();
        d->changed = false;
    }
    if (d->journal)
        d->journal->remove();
    d->journal.reset();
}

bool ClientDataSet::active() const
{
    return d->state != State::Inactive;
}

ClientDataSet::State ClientDataSet::state() const
{
    return d->state;
}

bool ClientDataSet::changedSinceOpen() const
{
    return d->changed;
}

int ClientDataSet::fieldCount() const
{
    d->requireActive();
    return d->table().fieldCount();
}

const FieldDef &ClientDataSet::fieldDef(int field) const
{
    d->requireActive();
    d->requireField(field);
    return d->table().fields()[field];
}

int ClientDataSet::findField(const QString &name) const
{
    d->requireActive();
    return d->table().findField(name);
}

int ClientDataSet::fieldIndex(const QString &name) const
{
    const int field = findField(name);
    if (field < 0)
        throw d->error(QStringLiteral("Field '%1' not found").arg(name));
    return field;
}

void ClientDataSet::addIndex(const QString &name, const QString &fields, IndexOptions options)
{
    if (d->findDefinition(name))
        throw d->error(QStringLiteral("Duplicate index name '%1'").arg(name));
    d->definitions.push_back(IndexDefinition{name, fields, options.testFlag(Unique),
                                             options.testFlag(CaseInsensitive),
                                             options.testFlag(Descending)});
}

QString ClientDataSet::indexName() const
{
    return d->indexName;
}

void ClientDataSet::setIndexName(const QString &name)
{
    if (!active()) {
        d->indexName = name;
        d->indexFieldNames.clear();
        return;
    }
    checkBrowseMode();
    if (name == d->indexName && d->indexFieldNames.isEmpty())
        return;
    const RecordId keep = d->currentRecord();
    d->changeLayout(keep, [&](const RecordStore::Relayout &relayout) {
        d->selectOrder(name, QString(), relayout);
    });
}

QString ClientDataSet::indexFieldNames() const
{
    return d->indexFieldNames;
}

void ClientDataSet::setIndexFieldNames(const QString &fields)
{
    if (!active()) {
        d->indexFieldNames = fields;
        d->indexName.clear();
        return;
    }
    checkBrowseMode();
    if (fields == d->indexFieldNames && d->indexName.isEmpty())
        return;
    const RecordId keep = d->currentRecord();
    d->changeLayout(keep, [&](const RecordStore::Relayout &relayout) {
        d->selectOrder(QString(), fields, relayout);
    });
}

QString ClientDataSet::filter() const
{
    return d->filterText;
}

void ClientDataSet::setFilter(const QString &text)
{
    if (!active() || !d->filtered) {
        d->filterText = text;
        return;
    }
    checkBrowseMode();
    if (text != d->filterText)
        d->applyFilter(text, d->filterCaseInsensitive, d->filterPartialCompare);
    else
        first();
}

bool ClientDataSet::filtered() const
{
    return d->filtered;
}

void ClientDataSet::setFiltered(bool on)
{
    if (!active()) {
        d->filtered = on;
        return;
    }
    checkBrowseMode();
    if (on == d->filtered) {
        first();
    } else if (on) {
        d->applyFilter(d->filterText, d->filterCaseInsensitive, d->filterPartialCompare);
        d->filtered = true;
    } else {
        d->filtered = false;
        d->changeLayout(kNoRecord, [this](const RecordStore::Relayout &relayout) {
            d->store.setFilter(nullptr, relayout);
        });
    }
}

bool ClientDataSet::filterCaseInsensitive() const
{
    return d->filterCaseInsensitive;
}

void ClientDataSet::setFilterCaseInsensitive(bool on)
{
    if (on == d->filterCaseInsensitive)
        return;
    if (active() && d->filtered) {
        checkBrowseMode();
        d->applyFilter(d->filterText, on, d->filterPartialCompare);
    } else {
        d->filterCaseInsensitive = on;
    }
}

bool ClientDataSet::filterPartialCompare() const
{
    return d->filterPartialCompare;
}

void ClientDataSet::setFilterPartialCompare(bool on)
{
    if (on == d->filterPartialCompare)
        return;
    if (active() && d->filtered) {
        checkBrowseMode();
        d->applyFilter(d->filterText, d->filterCaseInsensitive, on);
    } else {
        d->filterPartialCompare = on;
    }
}

void ClientDataSet::first()
{
    d->requireActive();
    // The first record is a place, not a record: it is the top of the view after the post.
    checkBrowseMode();
    d->moveTo(d->rowCount() == 0 ? -1 : 0);
    d->bof = true;
    d->eof = d->rowCount() == 0;
}

void ClientDataSet::prior()
{
    d->requireActive();
    if (d->current > 0) {
        d->goToShownRow(d->current - 1);
        d->bof = d->eof = false;
    } else {
        checkBrowseMode();
        d->bof = true;
    }
}

void ClientDataSet::next()
{
    d->requireActive();
    if (d->current + 1 < d->rowCount()) {
        d->goToShownRow(d->current + 1);
        d->bof = d->eof = false;
    } else {
        checkBrowseMode();
        d->eof = true;
    }
}

void ClientDataSet::last()
{
    d->requireActive();
    checkBrowseMode();
    d->moveTo(d->rowCount() - 1);
    d->eof = true;
    d->bof = d->rowCount() == 0;
}

bool ClientDataSet::bof() const
{
    return !active() || d->bof;
}

bool ClientDataSet::eof() const
{
    return !active() || d->eof;
}

int ClientDataSet::recNo() const
{
    d->requireActive();
    return d->current + 1;
}

void ClientDataSet::setRecNo(int recNo)
{
    d->requireActive();
    if (d->rowCount() == 0) {
        checkBrowseMode();
        return;
    }
    d->goToShownRow(std::clamp(recNo, 1, d->rowCount()) - 1);
    d->bof = d->eof = false;
}

void ClientDataSet::moveToRecord(RecordId id)
{
    d->requireActive();
    const int row = d->rowOf(id, d->current);
    if (row < 0) {
        checkBrowseMode();
        return;
    }
    d->goToShownRow(row);
    d->bof = d->eof = false;
}

int ClientDataSet::recordCount() const
{
    d->requireActive();
    return d->rowCount();
}

bool ClientDataSet::locate(const QString &field, const QString &text, bool partialKey,
                           bool caseInsensitive)
{
    d->requireActive();
    const int f = fieldIndex(field);
    checkBrowseMode();
    const int found =
        ValueSearch(text, partialKey, caseInsensitive).firstRow(d->table(), d->store.view(), f);
    if (found < 0)
        return false;
    d->moveTo(found);
    d->bof = d->eof = false;
    return true;
}

QVariant ClientDataSet::value(int field) const
{
    d->requireActive();
    d->requireField(field);
    return d->current < 0 ? QVariant() : valueAt(d->current, field);
}

QString ClientDataSet::text(int field) const
{
    return ValueSearch::textOf(value(field));
}

QVariant ClientDataSet::valueAt(int row, int field) const
{
    d->requireActive();
    d->requireField(field);
    if (row < 0 || row >= d->rowCount())
        return {};
    const RecordId id = d->idAt(row);
    // The record in editing shows its buffer until the post has stored it.
    if (id == d->editId)
        return d->buffer[field];
    if (id == kPendingRecord)
        return {};
    return d->table().value(id, field);
}

RecordId ClientDataSet::recordIdAt(int row) const
{
    d->requireActive();
    if (row < 0 || row >= d->rowCount())
        throw Error(QStringLiteral("Record %1 is not in the view").arg(row + 1));
    return d->idAt(row);
}

QString ClientDataSet::textAt(int row, int field) const
{
    return ValueSearch::textOf(valueAt(row, field));
}

void ClientDataSet::setValue(int field, const QVariant &value)
{
    d->requireActive();
    d->requireField(field);
    const FieldDef &def = d->table().fields()[field];
    QVariant converted = value;
    // An empty text clears a field of another type, as clearing a grid cell does.
    if (def.type != FieldType::String && value.typeId() == QMetaType::QString &&
        value.toString().isEmpty())
        converted = QVariant();
    if (!converted.isNull() &&
        (!TableData::convertValue(def.type, converted) || !fitsIntegerSize(def, converted)))
        throw Error(QStringLiteral("'%1' is not a valid value for field '%2'")
                        .arg(value.toString(), def.name));
    if (def.type == FieldType::String)
        requireStorableText(def, converted.toString());
    if (!d->editing())
        edit();
    d->buffer[field] = converted;
    d->modified = true;
    emit rowChanged(d->current);
}

void ClientDataSet::edit()
{
    d->requireActive();
    if (d->editing())
        return;
    if (d->rowCount() == 0) {
        append();
        return;
    }
    d->editId = d->idAt(d->current);
    d->buffer = QVector<QVariant>(d->table().fieldCount());
    for (int field = 0; field < d->table().fieldCount(); ++field)
        d->buffer[field] = d->table().value(d->editId, field);
    d->modified = false;
    d->setState(State::Edit);
}

void ClientDataSet::insert()
{
    d->requireActive();
    // The row the user sees the cursor in, whatever the post below does to the record there.
    const int shown = std::max(d->current, 0);
    checkBrowseMode();
    const int row = std::min(shown, d->rowCount());
    d->startInsert(row, row < d->rowCount() ? d->idAt(row) : kNoRecord);
}

void ClientDataSet::append()
{
    d->requireActive();
    checkBrowseMode();
    d->startInsert(d->rowCount(), kNoRecord);
}

void ClientDataSet::post()
{
    d->requireActive();
    if (!d->editing())
        return;
    d->post();
    emit afterPost();
}

void ClientDataSet::cancel()
{
    if (d->state == State::Edit) {
        const bool wasModified = d->modified;
        d->leaveEditing();
        if (wasModified)
            emit rowChanged(d->current);
        emit stateChanged(State::Browse);
    } else if (d->state == State::Insert) {
        const int row = d->current;
        emit rowAboutToBeRemoved(row);
        d->leaveEditing();
        d->pendingRow = -1;
        d->current = d->clampedRow(row);
        emit rowRemoved(row);
        d->currentMoved();
        emit stateChanged(State::Browse);
    }
}

void ClientDataSet::deleteRecord()
{
    d->requireActive();
    if (d->state == State::Insert) {
        cancel();
        return;
    }
    if (d->rowCount() == 0)
        throw d->error(QStringLiteral("Cannot perform this operation on an empty dataset"));
    const bool wasEditing = d->state == State::Edit;
    d->leaveEditing();

    const int row = d->current;
    JournalEntry entry;
    entry.kind = JournalEntry::Kind::Remove;
    entry.id = d->idAt(row);
    entry.before = d->valuesOf(entry.id);
    Private::Rows rows;
    d->history.record(d->store.remove(entry.id, d->announcer(rows)));
    d->journalled(entry);
    d->changed = true;
    d->showChange(rows);
    if (wasEditing)
        emit stateChanged(State::Browse);
}

void ClientDataSet::refresh()
{
    d->requireActive();
    checkBrowseMode();
    throw d->error(d->changed ? QStringLiteral("Must apply updates before refreshing data")
                              : QStringLiteral("Missing data provider or data packet"));
}

void ClientDataSet::undo()
{
    d->requireActive();
    d->replay(true);
}

void ClientDataSet::redo()
{
    d->requireActive();
    d->replay(false);
}

bool ClientDataSet::canUndo() const
{
    return active() && d->history.canUndo();
}

bool ClientDataSet::canRedo() const
{
    return active() && d->history.canRedo();
}

bool ClientDataSet::modified() const
{
    return d->modified;
}

void ClientDataSet::checkBrowseMode()
{
    if (!d->editing())
        return;
    if (d->modified)
        post();
    else
        cancel();
}

const TableData &ClientDataSet::data() const
{
    d->requireActive();
    return d->table();
}

AtomicFile::Content ClientDataSet::content(const forms::FileForm &form) const
{
    d->requireActive();
    return writtenContent(d->store, form);
}

const RecordStore &ClientDataSet::store() const
{
    return d->store;
}

} // namespace sorvane
