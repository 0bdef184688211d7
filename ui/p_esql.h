#pragma once
// The SQL console "Enter SQL": one statement at a time on the POS database,
// the rows of a query in the grid and the statements run so far below.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
namespace db {
class Connection;
}

class Tf_esql : public QDialog {
    Q_OBJECT
public:
    explicit Tf_esql(db::Connection& pos, QWidget* parent = nullptr);
    ~Tf_esql() override;

    QPlainTextEdit* Memo1 = nullptr;   // the statement
    QPlainTextEdit* Memo2 = nullptr;   // statements run so far
    QPushButton* RzBitBtn2 = nullptr;  // run
    QPushButton* BtnExit = nullptr;
    QTableView* DBGrid1 = nullptr;  // the rows of Query1
    QStandardItemModel* Query1 = nullptr;

public slots:
    void RzBitBtn2Click();

private:
    db::Connection& pos_;
};

extern Tf_esql* f_esql;
