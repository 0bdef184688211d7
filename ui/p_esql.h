#pragma once
// The SQL console "Enter SQL": one statement at a time on the POS database,
// the rows of a query in the grid and the statements run so far below.
//
// A statement may run for minutes: it runs on a thread of its own, on an
// attachment of the console's own (the data module's stays with the screen's
// thread), while the window says how long it has been running and "Stop"
// (or Exit) cancels it in the engine.

#include <QDialog>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QTimer;
namespace db {
class Connection;
class FbConnection;
struct Result;
}  // namespace db
namespace platform {
class LongWork;
}

class Tf_esql : public QDialog {
    Q_OBJECT
public:
    explicit Tf_esql(db::Connection& pos, QWidget* parent = nullptr);
    ~Tf_esql() override;

    QPlainTextEdit* Memo1 = nullptr;   // the statement
    QPlainTextEdit* Memo2 = nullptr;   // statements run so far
    QPushButton* RzBitBtn2 = nullptr;  // run
    QPushButton* BtnStop = nullptr;    // cancels the running statement
    QPushButton* BtnExit = nullptr;
    QLabel* lstatus = nullptr;      // what the console is doing
    QTableView* DBGrid1 = nullptr;  // the rows of Query1
    QStandardItemModel* Query1 = nullptr;

    // A statement is running.
    bool running() const { return work_ != nullptr; }

public slots:
    void RzBitBtn2Click();
    void BtnStopClick();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void setRunning(bool on);
    void showRows(const QString& text, const db::Result& rows);

    db::Connection& pos_;
    // The console's own attachment to the POS database, used by one
    // statement's thread at a time.
    std::shared_ptr<db::FbConnection> own_;
    platform::LongWork* work_ = nullptr;
    bool closeWhenStopped_ = false;
    QTimer* clock_ = nullptr;
    qint64 startedMs_ = 0;
};

extern Tf_esql* f_esql;
