/*
 * Keeps a reference model of the dictionary window. The stored records stay in file order with
 * stable ids, and view() derives the shown rows from them by filtering through the real filter
 * compiler and sorting by the chosen order. Editing goes through one buffer: edit(), type() and
 * startInsert() fill it, post() or cancel() end it, and checkBrowseMode() runs before the steps
 * that need browse mode. Each post and each deletion is pushed onto history through record(), and
 * replay() walks that history for undo and redo. The cursor is held as currentId rather than a
 * row, so follow() and the deletion code work the current row out again after each change.
 */
#include "common/DictionaryModel.h"

#include "dataset/DictionaryCollation.h"
#include "dataset/TableData.h"
#include "system/Error.h"

#include <algorithm>

namespace sorvane::test {

namespace {

int compareTexts(const QString &a, const QString &b)
{
    // A null field sorts before any text and equal to another null. For a null a and a non-null b
    // the result is 0 - 1 = -1.
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    return DictionaryCollation::compare(a, b);
}

bool sameKey(const QString &a, const QString &b)
{
    // In Qt a null and an empty string compare equal with ==, so the null flags are compared as
    // well to keep them apart as keys.
    return a.isNull() == b.isNull() && a == b;
}

} // namespace

DictionaryModel::DictionaryModel(const WordPairs &words, int fieldWidth) : fieldWidth(fieldWidth)
{
    // Ids start out as file positions, so the n-th word gets id n. kNewRecord (-2) and -1 can
    // never clash with them.
    for (const auto &[deu, rus] : words)
        stored.push_back({int(stored.size()), deu, rus});
    nextId = int(stored.size());
    const std::vector<int> shown = view();
    currentId = shown.empty() ? -1 : shown.front();
    countText = countTextNow();
}

const Word &DictionaryModel::record(int id) const
{
    // The new record, and the record being edited, are read from the buffer, so the view shows
    // values that are not yet posted. Any other id must name a stored record.
    if (id == kNewRecord || (mode == Mode::Edit && id == buffer.id))
        return buffer;
    return *std::find_if(stored.begin(), stored.end(), [id](const Word &w) { return w.id == id; });
}

std::vector<int> DictionaryModel::storedView() const
{
    std::vector<Word> shown;
    // The filter is compiled against a fresh table on every call. Row i of asTable() is stored[i],
    // so RecordId(i) tests the same record.
    const auto condition = filtered ? compile(filterText) : nullptr;
    const TableData table = asTable();
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (!condition || condition->matches(table, RecordId(i)))
            shown.push_back(stored[i]);
    }
    // Without an order, file order is kept. With an order, before() breaks ties by id, which makes
    // the sort a strict order.
    if (order != Order::None)
        std::sort(shown.begin(), shown.end(),
                  [this](const Word &a, const Word &b) { return before(a, b); });
    std::vector<int> ids;
    for (const Word &w : shown)
        ids.push_back(w.id);
    return ids;
}

std::vector<int> DictionaryModel::view() const
{
    std::vector<int> ids = storedView();
    // insertRow counts rows of storedView(). The new record therefore sits before the record shown
    // at that row, or at the end when insertRow equals the row count.
    if (mode == Mode::Insert)
        ids.insert(ids.begin() + insertRow, kNewRecord);
    return ids;
}

int DictionaryModel::currentRow() const
{
    const std::vector<int> ids = view();
    const auto it = std::find(ids.begin(), ids.end(), currentId);
    // -1 when the current id is not in the view, for example when a filter hides it.
    return it == ids.end() ? -1 : int(it - ids.begin());
}

QString DictionaryModel::filterError(const QString &text) const
{
    try {
        // Only whether compiling throws matters; the compiled condition is thrown away.
        compile(text);
    } catch (const Error &e) {
        return e.message();
    }
    return {};
}

void DictionaryModel::closeEditor()
{
    editorOpen = false;
    // With nothing typed, closing the editor leaves modified as it was.
    if (!typed)
        return;
    buffer.setField(column, *typed);
    modified = true;
    typed.reset();
}

void DictionaryModel::edit()
{
    // Editing starts only from browse mode with a record shown. In Edit or Insert mode the buffer
    // is kept as it is.
    if (mode != Mode::Browse || view().empty())
        return;
    buffer = record(currentId);
    mode = Mode::Edit;
    modified = false;
}

void DictionaryModel::type(const QString &text)
{
    if (view().empty())
        return;
    edit();
    editorOpen = true;
    // The first keystroke after the editor opens starts from an empty string, which replaces the
    // cell. Later keystrokes are appended: typing "a" then "b" leaves "ab". Nothing reaches the
    // buffer until closeEditor().
    typed = typed.value_or(QString()) + text;
}

bool DictionaryModel::post()
{
    // The key is checked before anything changes. A refused post therefore leaves the buffer, mode
    // and history as they were and only adds a box.
    if (violatesKey(buffer.id, buffer.deu)) {
        boxes << QStringLiteral("Key violation");
        return false;
    }
    // The view and row are captured before the change so that follow() can find the neighbour when
    // the posted record leaves the view.
    const std::vector<int> shownBefore = view();
    const int from = currentRow();
    if (mode == Mode::Edit) {
        Word &edited = storedRecord(buffer.id);
        record({PostedChange::Kind::Edit, edited, buffer});
        edited = buffer;
    } else {
        // A new record gets its id only when it is posted, never at startInsert.
        buffer.id = nextId++;
        // The record that was shown at the insertion row is found in file order. With insertAnchor
        // -1 nothing matches, and the new record goes to the end of stored.
        const auto anchor = std::find_if(stored.begin(), stored.end(),
                                         [this](const Word &w) { return w.id == insertAnchor; });
        // The file position is kept so that a redo puts the record back at the same place in file
        // order.
        record({PostedChange::Kind::Insertion, {}, buffer, int(anchor - stored.begin())});
        stored.insert(anchor, buffer);
    }
    const int posted = buffer.id;
    leaveEditing();
    follow(posted, shownBefore, from);
    changedSinceOpen = true;
    countText = countTextNow();
    return true;
}

void DictionaryModel::replay(bool undo)
{
    if (!checkBrowseMode())
        return;
    // With nothing left to undo or redo, the step does nothing, after the edit has been ended.
    if (undo ? historyPosition == 0 : historyPosition == history.size())
        return;
    const PostedChange &change = history[undo ? historyPosition - 1 : historyPosition];
    using Kind = PostedChange::Kind;
    // Undoing an insertion or redoing a deletion removes the record. Undoing a deletion or redoing
    // an insertion puts it back. An edit writes the before or after values either way.
    const bool removes = change.kind == (undo ? Kind::Insertion : Kind::Deletion);
    const Word &values = undo ? change.before : change.after;
    // An insertion's id lives only in after, and an edit's or deletion's in before.
    const int id = change.kind == Kind::Insertion ? change.after.id : change.before.id;
    // A removal can never break the unique key, so only restoring or rewriting a record is
    // checked.
    if (!removes && violatesKey(id, values.deu)) {
        boxes << QStringLiteral("Key violation");
        return;
    }
    const std::vector<int> shownBefore = view();
    const auto it = std::find(shownBefore.begin(), shownBefore.end(), id);
    const int from = it == shownBefore.end() ? -1 : int(it - shownBefore.begin());
    if (change.kind == Kind::Edit) {
        storedRecord(id) = values;
    } else if (removes) {
        stored.erase(
            std::find_if(stored.begin(), stored.end(), [id](const Word &w) { return w.id == id; }));
    } else {
        // The saved position is clamped to the end of stored. A position of 7 with 5 stored
        // records inserts at 5.
        const int at = std::min(change.filePosition, int(stored.size()));
        stored.insert(stored.begin() + at, values);
    }
    undo ? --historyPosition : ++historyPosition;
    // Undos and redos count toward journalled just as posts do.
    ++journalled;
    // Undoing every change counts as unchanged since open.
    changedSinceOpen = historyPosition != 0;
    follow(id, shownBefore, from);
    countText = countTextNow();
}

void DictionaryModel::cancel()
{
    typed.reset();
    if (mode == Mode::Insert) {
        const int row = insertRow;
        leaveEditing();
        const std::vector<int> shown = view();
        // The current record takes the row of the dropped new record, clamped to the last row. For
        // example, insertRow 5 in a 5-row view selects shown[4].
        currentId = shown.empty() ? -1 : shown[std::min<std::size_t>(row, shown.size() - 1)];
    } else {
        leaveEditing();
    }
}

bool DictionaryModel::checkBrowseMode()
{
    if (!editing())
        return true;
    // A refused post returns false and leaves the record in editing.
    if (modified)
        return post();
    cancel();
    return true;
}

void DictionaryModel::first()
{
    const std::vector<int> shown = view();
    currentId = shown.empty() ? -1 : shown.front();
}

void DictionaryModel::last()
{
    const std::vector<int> shown = view();
    currentId = shown.empty() ? -1 : shown.back();
}

void DictionaryModel::startInsert(int at)
{
    const std::vector<int> shown = storedView();
    // An at beyond the view appends. With 3 rows shown, at 7 gives row 3 and anchor -1, while at 1
    // anchors before the record shown at row 1.
    const bool atEnd = at >= int(shown.size());
    const int row = std::min(at, int(shown.size()));
    insertAnchor = !atEnd && row < int(shown.size()) ? shown[row] : -1;
    insertRow = row;
    mode = Mode::Insert;
    // The buffer starts with both fields null.
    buffer = Word{kNewRecord, QString(), QString()};
    modified = false;
    currentId = kNewRecord;
}

void DictionaryModel::deleteCurrent()
{
    typed.reset();
    // Deleting a new record only drops it, and no history entry is made.
    if (mode == Mode::Insert) {
        cancel();
        return;
    }
    const int row = currentRow();
    const int id = currentId;
    // An edit in progress is discarded, not posted. The current id must name a stored record.
    leaveEditing();
    const auto deleted =
        std::find_if(stored.begin(), stored.end(), [id](const Word &w) { return w.id == id; });
    // The record is kept with its file position so that undo can put it back where it stood.
    record({PostedChange::Kind::Deletion, *deleted, {}, int(deleted - stored.begin())});
    stored.erase(deleted);
    changedSinceOpen = true;
    const std::vector<int> shown = view();
    // The record that followed takes the deleted row. Deleting the last row selects the new last
    // row, and an emptied view gives -1.
    currentId = shown.empty() ? -1 : shown[std::min<std::size_t>(row, shown.size() - 1)];
}

void DictionaryModel::leaveGrid()
{
    if (!gridFocused)
        return;
    gridFocused = false;
    closeEditor();
    // Only an untouched new record is dropped. A changed one, like an open edit, stays in editing.
    if (mode == Mode::Insert && !modified)
        cancel();
}

bool DictionaryModel::setFiltered(bool on)
{
    if (!checkBrowseMode())
        return false;
    // Only switching the filter on checks its text. Switching it off, or setting it to what it
    // already is, cannot fail on the filter.
    if (on && !filtered) {
        const QString error = filterError(filterText);
        if (!error.isEmpty()) {
            // A box holds only the first 20 characters of the compiler's message.
            boxes << error.left(20);
            return false;
        }
    }
    filtered = on;
    first();
    return true;
}

bool DictionaryModel::setFilter(const QString &text)
{
    // While unfiltered, the text is stored unchecked and the record in editing is not touched.
    if (!filtered) {
        filterText = text;
        return true;
    }
    if (!checkBrowseMode())
        return false;
    // The same text is not compiled again, but the post and the move to the first record still
    // happen.
    if (text != filterText) {
        const QString error = filterError(text);
        if (!error.isEmpty()) {
            boxes << error.left(20);
            return false;
        }
        filterText = text;
    }
    first();
    return true;
}

bool DictionaryModel::setOrder(Order wanted)
{
    if (!checkBrowseMode())
        return false;
    if (wanted == order)
        return true;
    // Selecting German order builds the unique index once. Any two stored records with the same
    // Deu, where two nulls count as the same, refuse the order. Once built, the index makes
    // violatesKey guard later posts and replays.
    if (wanted == Order::Deu && !deuIsUnique) {
        for (std::size_t i = 0; i < stored.size(); ++i) {
            for (std::size_t j = i + 1; j < stored.size(); ++j) {
                if (sameKey(stored[i].deu, stored[j].deu)) {
                    boxes << QStringLiteral("Key violation");
                    return false;
                }
            }
        }
        deuIsUnique = true;
    }
    // The cursor is an id, so the current record stays current under the new order.
    order = wanted;
    return true;
}

bool DictionaryModel::locate(int field, const QString &text)
{
    if (!checkBrowseMode())
        return false;
    // The first match in view order wins. When nothing matches, the cursor stays where it was and
    // the call still returns true.
    for (int id : view()) {
        const QString value = record(id).field(field);
        // An empty search text is the single character "*" itself.
        const bool found = text.isEmpty() ? value == QStringLiteral("*")
                                          : !value.isNull() && value.startsWith(text);
        if (found) {
            currentId = id;
            break;
        }
    }
    return true;
}

void DictionaryModel::reopen()
{
    typed.reset();
    if (editing())
        cancel();
    // Ids are renumbered to file positions, as a fresh open would number them.
    for (std::size_t i = 0; i < stored.size(); ++i)
        stored[i].id = int(i);
    nextId = int(stored.size());
    // The unique index survives a reopen only when German order is selected.
    deuIsUnique = order == Order::Deu;
    changedSinceOpen = false;
    history.clear();
    historyPosition = 0;
    journalled = 0;
    first();
    countText = countTextNow();
}

void DictionaryModel::restart()
{
    typed.reset();
    editorOpen = false;
    leaveEditing();
    buffer = {};
    // journalled, which counts posts, deletions, undos and redos, is what the recovery box
    // reports.
    if (journalled > 0)
        boxes << QStringLiteral("Восстановлено изменений словаря: %1").arg(journalled);
    filtered = false;
    checkBoxTicked = true;
    tab = 0;
    filterText = QStringLiteral("Deu = 'A*'");
    gridFocused = true;
    column = 0;
    // The first open of a run is in the file order; the German one is selected after it.
    order = Order::None;
    deuIsUnique = false;
    first();
    countText = QString();
    // With order None and deuIsUnique false, setOrder runs the duplicate scan. On a violation the
    // view stays in file order with an empty count text.
    if (!setOrder(Order::Deu))
        return; // the start-up ends at the key violation
    first();
    countText = countTextNow();
}

Word &DictionaryModel::storedRecord(int id)
{
    return *std::find_if(stored.begin(), stored.end(), [id](const Word &w) { return w.id == id; });
}

bool DictionaryModel::violatesKey(int id, const QString &deu) const
{
    // Until the index is built, any key is allowed. The record's own id is skipped so that
    // re-posting its own key is not a clash.
    return deuIsUnique && std::any_of(stored.begin(), stored.end(), [&](const Word &w) {
               return w.id != id && sameKey(w.deu, deu);
           });
}

void DictionaryModel::record(PostedChange change)
{
    ++journalled;
    // Truncating to historyPosition drops every change that could still have been redone.
    history.resize(historyPosition);
    history.push_back(std::move(change));
    ++historyPosition;
}

void DictionaryModel::follow(int id, std::vector<int> shownBefore, int from)
{
    const std::vector<int> shown = view();
    if (std::find(shown.begin(), shown.end(), id) != shown.end()) {
        currentId = id;
    } else if (from >= 0) {
        shownBefore.erase(shownBefore.begin() + from);
        // For example, shownBefore [a, b, c] with from 2 becomes [a, b] after the erase, and
        // min(2, 1) = 1 selects b.
        currentId = shownBefore.empty()
                        ? -1
                        : shownBefore[std::min<std::size_t>(from, shownBefore.size() - 1)];
    }
}

bool DictionaryModel::before(const Word &a, const Word &b) const
{
    int r = 0;
    if (order == Order::Deu || order == Order::DeuRus)
        r = compareTexts(a.deu, b.deu);
    if (r == 0 && (order == Order::Rus || order == Order::DeuRus))
        r = compareTexts(a.rus, b.rus);
    // Records with the same values keep the order in which they were stored.
    return r != 0 ? r < 0 : a.id < b.id;
}

void DictionaryModel::leaveEditing()
{
    mode = Mode::Browse;
    modified = false;
    editorOpen = false;
    typed.reset();
    insertRow = -1;
    insertAnchor = -1;
}

TableData DictionaryModel::asTable() const
{
    // Null fields are left unset so that the filter sees them as null, not as empty text.
    TableData table(FieldDefs{{QStringLiteral("Deu"), FieldType::String, fieldWidth},
                              {QStringLiteral("Rus"), FieldType::String, fieldWidth}});
    for (const Word &w : stored) {
        const RecordId id = table.appendRecord();
        if (!w.deu.isNull())
            table.setText(id, 0, w.deu);
        if (!w.rus.isNull())
            table.setText(id, 1, w.rus);
    }
    return table;
}

std::unique_ptr<filter::FilterCondition> DictionaryModel::compile(const QString &text) const
{
    // The dataset name "Table1" matches the real dataset's, so error messages agree.
    return filter::compileFilter(text, asTable(), filter::FilterOptions{},
                                 QStringLiteral("Table1"));
}

QString DictionaryModel::countTextNow() const
{
    // The count comes from view(), so a new record in insertion is counted too.
    return QStringLiteral("Количество записей равно ") + QString::number(view().size());
}

} // namespace sorvane::test
