#pragma once

#include <QMainWindow>

class QCheckBox;
class QFileDialog;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QTimer;
class QAction;

namespace sorvane {
class AnchorPanel;
class ClientDataSet;
class ColorDialog;
class DataSource;
class DBGrid;
class DBNavigator;
class FontDialog;
class GradientCaption;
class KeyboardLayout;
class StatusBar;
class TabControl;
} // namespace sorvane

class TAboutBox;

/// The main window: the dictionary grid, its navigator and every command of the program.
/// Each user action reaches exactly one handler; handlers do not catch failures, the
/// application's general error box shows them (the report command excepted).
class TSorvane : public QMainWindow {
    Q_OBJECT
public:
    explicit TSorvane(QWidget *parent = nullptr);
    ~TSorvane() override;

    /// The About box the program entry created, shown by N2Click.
    void setAboutBox(TAboutBox *aboutBox);
    /// The session manager's save at logout: the record in editing, the settings and the
    /// dictionary are written, and the window stays as it is.
    void saveForSession();
    /// The program's input language, which the grid's cell clicks switch.
    sorvane::KeyboardLayout &keyboardLayout() const { return *m_keyboardLayout; }

    // The window's components under their designer names.
    sorvane::DBGrid *DBGrid1;
    sorvane::DBNavigator *DBNavigator1;
    QPushButton *Button1;
    QPushButton *Button2;
    QLineEdit *Edit1;
    sorvane::StatusBar *StatusBar1;
    QCheckBox *CheckBox1;
    sorvane::TabControl *TabControl1;
    QPushButton *Button3;
    QPushButton *Button5;
    QPushButton *Button6;
    QPushButton *Button7;
    QLineEdit *Edit2;
    QPushButton *Button8;
    QLineEdit *Edit3;
    QPushButton *Button9;
    QMenuBar *MainMenu1;
    QMenu *N1;
    QAction *N2;
    QAction *N3;
    QAction *N9;
    QAction *N10;
    QMenu *N4;
    QAction *N5;
    QAction *N6;
    QAction *N7;
    QAction *N8;
    QMenu *PopupMenu1;
    sorvane::ClientDataSet *Table1;
    sorvane::DataSource *DataSource1;
    // The dialogs are made when first used (null until then): made with the window, they
    // would cost its start more than anything else it does.
    QFileDialog *OpenDialog1 = nullptr;
    QTimer *Timer1;
    sorvane::FontDialog *FontDialog1 = nullptr;
    sorvane::FontDialog *FontDialog2 = nullptr;
    sorvane::ColorDialog *ColorDialog1 = nullptr;
    sorvane::ColorDialog *ColorDialog2 = nullptr;
    sorvane::GradientCaption *GradientCaption1;

    // Handlers.
    void FormCreate(QObject *sender);
    void FormClose(QObject *sender);
    void FormKeyPress(QObject *sender, QChar &key);
    void Timer1Timer(QObject *sender);
    void Button1Click(QObject *sender);
    void Button2Click(QObject *sender);
    void Button3Click(QObject *sender);
    void Button5Click(QObject *sender);
    void Button6Click(QObject *sender);
    void Button7Click(QObject *sender);
    void Button8Click(QObject *sender);
    void Button9Click(QObject *sender);
    void CheckBox1Click(QObject *sender);
    void TabControl1Change(QObject *sender);
    void Edit1Enter(QObject *sender);
    void Table1AfterPost(QObject *sender);
    void DBGrid1CellClick(int column);
    void N2Click(QObject *sender);
    void N3Click(QObject *sender);
    void N9Click(QObject *sender);
    void N10Click(QObject *sender);
    void N5Click(QObject *sender);
    void N6Click(QObject *sender);
    void N7Click(QObject *sender);
    void N8Click(QObject *sender);

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void createMenus();
    void createComponents();
    void connectHandlers();
    /// Ctrl+Z undoes the last posted change of the dictionary; Ctrl+Y and Ctrl+Shift+Z redo.
    void createUndoKeys();
    QString readSettings();
    QString countText() const;
    void locateIn(const QString &field, const QLineEdit *box);
    bool closeDictionaryAtEnd(bool windowCanStay);
    /// Posts a record changed in editing, as a move to another row would, before the program
    /// ends or another dictionary is opened; an unchanged record, or a new one left empty,
    /// is dropped. A refused post throws, with the record still in editing.
    void postEditedRecord();
    /// Tells the user what the open of the dictionary found in its journal.
    void connectJournalMessages();
    QFileDialog *openDialog();
    /// A dialog of the window, made the first time it is asked for.
    template <typename Dialog> Dialog *dialog(Dialog *&member, const QString &name);

    sorvane::AnchorPanel *m_client = nullptr;
    sorvane::KeyboardLayout *m_keyboardLayout = nullptr;
    TAboutBox *m_aboutBox = nullptr;
    bool m_shown = false;
};
