#pragma once

// What the program must do with a dictionary under a person's commands, kept as simply as
// possible: the reference the session test checks the real window against after each step.

#include "common/Dictionary.h"
#include "dataset/filter/FilterCondition.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace sorvane::test {

/// A record as the model keeps it; a null QString is a null field.
struct Word {
    int id = -1;
    QString deu;
    QString rus;

    QString field(int f) const { return f == 0 ? deu : rus; }
    void setField(int f, const QString &text) { (f == 0 ? deu : rus) = text; }
};

enum class Order { None, Deu, Rus, DeuRus };
enum class Mode { Browse, Edit, Insert };
/// The id of a new record that is not stored yet.
constexpr int kNewRecord = -2;

/// A posted change as undo and redo take it back and make it again.
struct PostedChange {
    enum class Kind { Edit, Insertion, Deletion };
    Kind kind;
    Word before;          // an edited or deleted record as it was
    Word after;           // an edited or inserted record as it became
    int filePosition = 0; // where an inserted or deleted record stands in the file
};

/// What the program must do, kept as simply as possible: the stored records in file order,
/// the order, the filter, the current record and the one record in editing.
class DictionaryModel {
public:
    /// The dictionary opened from `words`, its text fields `fieldWidth` characters wide.
    DictionaryModel(const WordPairs &words, int fieldWidth);

    // The state, open for the session's checks.
    int fieldWidth;
    std::vector<Word> stored; // file order: new records where they were inserted
    int nextId = 0;
    Order order = Order::Deu;
    bool deuIsUnique = true; // the unique index on Deu is built
    bool filtered = false;
    QString filterText = QStringLiteral("Deu = 'A*'");
    bool checkBoxTicked = true;
    int tab = 0;
    Mode mode = Mode::Browse;
    Word buffer;
    bool modified = false;
    int insertRow = -1;
    int insertAnchor = -1;
    int currentId = -1;
    int column = 0;
    bool editorOpen = false;
    std::optional<QString> typed; // into the open cell editor, not yet in the record
    bool gridFocused = true;
    bool changedSinceOpen = false;
    QString countText;
    /// The posted changes since the dictionary was opened; the first historyPosition of them
    /// are in effect, the rest can be redone.
    std::vector<PostedChange> history;
    std::size_t historyPosition = 0;
    /// The message boxes the current step must show, each by a part of "caption: text".
    QStringList boxes;
    /// Posts, deletions, undos and redos since the file was last written: the journal's.
    int journalled = 0;

    bool editing() const { return mode != Mode::Browse; }

    const Word &record(int id) const;

    /// The stored records of the view in its order, without a new record.
    std::vector<int> storedView() const;

    /// The view as the grid shows it: a new record stands where it was inserted.
    std::vector<int> view() const;

    int currentRow() const;

    /// The message of a filter text's rejection; empty for an accepted text.
    QString filterError(const QString &text) const;

    // --- what the dataset does ---------------------------------------------------------

    /// The open cell editor closes, writing what was typed into it into the record.
    void closeEditor();

    void edit();

    /// Typing replaces the cell's text, or adds to what was typed into it.
    void type(const QString &text);

    bool post();

    /// Ctrl+Z and Ctrl+Y: the record in editing is posted (or an unchanged one cancelled),
    /// then the last posted change is taken back, or the last one taken back is made again.
    /// The changed record becomes current when the view shows it.
    void replay(bool undo);

    void cancel();

    /// Posts a changed record or cancels an unchanged one; false when the post is refused.
    bool checkBrowseMode();

    void moveTo(int id) { currentId = id; }

    void first();

    void last();

    /// A new empty record at a row of the view (clamped), before the record shown there.
    void startInsert(int at);

    void deleteCurrent();

    /// The focus leaves the grid for another control of the window: the typed text goes
    /// into the record, and a new record left empty is dropped.
    void leaveGrid();

    /// Sets the filter switch; false when a post or the filter text is refused.
    bool setFiltered(bool on);

    bool setFilter(const QString &text);

    /// Selects an order; the current record stays current.
    bool setOrder(Order wanted);

    bool locate(int field, const QString &text);

    /// Closes the dictionary (writing it back when it changed) and opens it again.
    void reopen();

    /// The program killed and started again: what was typed and not posted is gone, the
    /// journal brings back every posted change with its history, and the start-up reopen
    /// shows the dictionary as at every start: filtering off, German order, first record.
    void restart();

private:
    Word &storedRecord(int id);

    bool violatesKey(int id, const QString &deu) const;

    /// A new change drops the changes that could have been redone.
    void record(PostedChange change);

    /// After a record changed: it is current when the view shows it; when it left the view
    /// from row `from` of `shownBefore`, the record that followed it takes its row; a record
    /// the view did not show leaves the cursor where it was.
    void follow(int id, std::vector<int> shownBefore, int from);

    bool before(const Word &a, const Word &b) const;

    void leaveEditing();

    TableData asTable() const;

    std::unique_ptr<filter::FilterCondition> compile(const QString &text) const;

    QString countTextNow() const;
};

} // namespace sorvane::test
