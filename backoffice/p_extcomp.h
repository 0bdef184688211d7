#pragma once
// "External Company": the codes of outside companies in one grid. Rows are
// added, changed and deleted in the grid and kept in the table's cache;
// "Save All" writes them and closes, "Exit" (and Escape, and the close box)
// drops them and closes.

#include <QDialog>
#include <QList>

#include "platform/outcome.h"

class QLabel;
class QPushButton;
class QTableView;
class Tposmodule;

class Tf_extcomp : public QDialog {
    Q_OBJECT
public:
    explicit Tf_extcomp(Tposmodule& module, QWidget* parent = nullptr);
    ~Tf_extcomp() override;

    QTableView* DBGrid1 = nullptr;
    QPushButton* AddRow = nullptr;     // a new row (also Insert)
    QPushButton* DeleteRow = nullptr;  // drops the current row (also Ctrl+Delete)
    QPushButton* RzBitBtn1 = nullptr;  // "Save All"
    QPushButton* RzBitBtn2 = nullptr;  // "Exit"
    QLabel* KeyHint = nullptr;         // the window's keys

    // What the grid's editor hands back. It is checked and put into the
    // cache once the editor has closed (a changed row reloads the grid,
    // which must not happen under an open editor); a refusal is shown then.
    // Edits are applied in the order they were made.
    void cellEdited(int row, int column, const QString& text);

public slots:
    void RzBitBtn1Click();  // "Save All"
    void RzBitBtn2Click();  // "Exit"
    void AddRowClick();
    void DeleteRowClick();
    void reject() override;

private:
    struct Edit {
        int row = -1;
        int column = -1;
        QString text;
    };
    // Commits an open editor and applies what it held; false when that was refused.
    bool commitEditor();
    // Applies the edits waiting, then takes the editor on to the cell that
    // Enter or Tab asked for; false when an edit was refused.
    bool applyEdit();

    Tposmodule& posmodule_;
    QList<Edit> pending_;
    int move_ = 0;  // where the closed editor asked to go: +1, -1 or 0
};

extern Tf_extcomp* f_extcomp;
