/*
 * Runs one SQL statement at a time from Memo1, showing its rows in DBGrid1 and its text in Memo2.
 * RzBitBtn2Click runs the statement in one of two ways. It runs on the screen's thread through the
 * data module's connection, or, when that connection is a db::FbConnection and the text is not
 * blank, through a platform::LongWork on the console's own twin attachment. While the work runs,
 * setRunning locks the editor and starts the seconds clock. work_ is non-null only while
 * RzBitBtn2Click waits on that work, so running() is true exactly then; Stop, Exit, Escape and the
 * close button all consult it.
 */
#include "ui/p_esql.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "data/dataset.h"
#include "data/db/connection.h"
#include "data/db/fbconnection.h"
#include "data/maintenance.h"
#include "platform/dialogs.h"
#include "platform/longwork.h"
#include "ui/fillscreen.h"
#include "ui/theme.h"
#include "ui/touchkeys.h"

Tf_esql* f_esql = nullptr;

Tf_esql::Tf_esql(db::Connection& pos, QWidget* parent) : QDialog(parent), pos_(pos) {
    setObjectName(QStringLiteral("f_esql"));
    // The first instance becomes f_esql; the destructor clears the pointer only if it still names
    // this one.
    if (!f_esql) f_esql = this;
    setWindowTitle(QStringLiteral("Enter SQL"));
    ui::fillScreen(*this, parent);
    ui::theme::setLook(this, "tool");
    setFont(ui::pixelFont(font(), 16));

    Memo1 = new QPlainTextEdit(QStringLiteral("select * from configs "), this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 14));
    Memo2 = new QPlainTextEdit(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setReadOnly(true);
    Memo2->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 12));
    RzBitBtn2 = new QPushButton(QStringLiteral("Run"), this);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    RzBitBtn2->setToolTip(QStringLiteral("Ctrl+Enter or F5"));
    BtnStop = new QPushButton(QStringLiteral("Stop"), this);
    BtnStop->setObjectName(QStringLiteral("BtnStop"));
    BtnStop->setEnabled(false);
    BtnExit = new QPushButton(QStringLiteral("Exit"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    lstatus = new QLabel(this);
    lstatus->setObjectName(QStringLiteral("lstatus"));
    lstatus->setWordWrap(true);
    lstatus->setTextFormat(Qt::PlainText);
    clock_ = new QTimer(this);
    clock_->setInterval(1000);
    // Ticks once a second while a statement runs, counting from startedMs_, which setRunning(true)
    // sets; 2500 ms elapsed shows "Running... 2 s", since the integer division truncates.
    connect(clock_, &QTimer::timeout, this, [this] {
        const qint64 seconds = (QDateTime::currentMSecsSinceEpoch() - startedMs_) / 1000;
        lstatus->setText(QStringLiteral("Running... %1 s").arg(seconds));
    });
    for (QPushButton* b : {RzBitBtn2, BtnStop, BtnExit}) {
        b->setFont(ui::pixelFont(b->font(), 20, true));
        b->setMinimumSize(150, 56);
        // No button is auto-default, so Return is never taken as a press of a focused button;
        // running is bound to Ctrl+Enter and F5 below.
        b->setAutoDefault(false);
    }
    Query1 = new QStandardItemModel(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(Query1);
    DBGrid1->verticalHeader()->setDefaultSectionSize(34);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    connect(RzBitBtn2, &QPushButton::clicked, this, &Tf_esql::RzBitBtn2Click);
    connect(BtnStop, &QPushButton::clicked, this, &Tf_esql::BtnStopClick);
    connect(BtnExit, &QPushButton::clicked, this, [this] {
        // While stopBeforeClosing returns true the dialog stays open; otherwise Exit accepts at
        // once.
        if (!platform::stopBeforeClosing(work_, closeWhenStopped_)) accept();
    });
    // Both Return and the keypad Enter are bound with Ctrl, since they are different keys.
    for (const QKeySequence& k : {QKeySequence(Qt::CTRL | Qt::Key_Return),
                                  QKeySequence(Qt::CTRL | Qt::Key_Enter), QKeySequence(Qt::Key_F5)})
        connect(new QShortcut(k, this), &QShortcut::activated, this, &Tf_esql::RzBitBtn2Click);

    auto* top = new QHBoxLayout;
    top->addWidget(Memo1, 3);
    auto* side = new QVBoxLayout;
    side->addWidget(RzBitBtn2);
    side->addWidget(BtnStop);
    side->addWidget(BtnExit);
    side->addWidget(lstatus);
    side->addStretch();
    top->addLayout(side);
    top->addWidget(Memo2, 2);
    auto* topPanel = new QWidget(this);
    topPanel->setLayout(top);
    top->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(topPanel);
    split->addWidget(DBGrid1);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(10, 10, 10, 10);
    box->addWidget(split);
    Memo1->setFocus();
}

Tf_esql::~Tf_esql() {
    if (f_esql == this) f_esql = nullptr;
}

// Run and the editor are locked while a statement is out, and startedMs_ is recorded for the
// clock; turning off only stops the clock and leaves lstatus for the caller to set.
void Tf_esql::setRunning(bool on) {
    RzBitBtn2->setEnabled(!on);
    BtnStop->setEnabled(on);
    Memo1->setReadOnly(on);
    if (on) {
        startedMs_ = QDateTime::currentMSecsSinceEpoch();
        lstatus->setText(QStringLiteral("Running..."));
        clock_->start();
        BtnStop->setFocus();
    } else {
        clock_->stop();
    }
}

void Tf_esql::BtnStopClick() {
    // With nothing running this does nothing; otherwise RzBitBtn2Click reports how the stop went
    // once the wait returns.
    if (!running()) return;
    lstatus->setText(QStringLiteral("Stopping..."));
    work_->stop();
}

void Tf_esql::reject() {
    if (!platform::stopBeforeClosing(work_, closeWhenStopped_)) QDialog::reject();
}

void Tf_esql::closeEvent(QCloseEvent* e) {
    // Ignoring the event keeps the window open while stopBeforeClosing returns true.
    if (platform::stopBeforeClosing(work_, closeWhenStopped_)) return e->ignore();
    QDialog::closeEvent(e);
}

void Tf_esql::RzBitBtn2Click() {
    if (running()) return;  // one statement at a time
    const QString text = Memo1->toPlainText();
    // Only a db::FbConnection can give a twin attachment; any other connection, or blank text,
    // runs synchronously here.
    auto* fb = dynamic_cast<db::FbConnection*>(&pos_);
    if (!fb || text.trimmed().isEmpty()) {
        // Nothing that can wait on the engine: run here.
        db::Result rows;
        const Outcome o = maintenance::runStatement(pos_, text, &rows);
        if (!o) {
            ui::show(o);
            return;
        }
        showRows(text, rows);
        return;
    }
    // The twin is made once and reused by later statements; it is dropped only when a statement
    // fails to end.
    if (!own_) own_ = std::shared_ptr<db::FbConnection>(fb->twin());
    struct Run {
        Outcome outcome;
        db::Result rows;
    };
    // The worker lambda captures copies of run, connection and text, so it holds nothing that
    // points into this frame.
    auto run = std::make_shared<Run>();
    const std::shared_ptr<db::FbConnection> connection = own_;
    setRunning(true);
    platform::LongWork work(
        QStringLiteral("the SQL console's statement"),
        [run, connection, text] {
            run->outcome = attempt(QStringLiteral("Error"), [&] {
                // The twin is opened on the worker thread before its first statement, so the time
                // to connect counts in the seconds shown.
                if (!connection->isOpen()) connection->open();
                return maintenance::runStatement(*connection, text, &run->rows);
            });
        },
        [connection] { connection->cancelOperation(); });
    // work_ points at a local, so it is cleared below before this function returns; running()
    // reads it.
    work_ = &work;
    // ended is false when the wait returns with the statement still in the engine.
    const bool ended = work.waitResponsive();
    const bool stopped = work.stopRequested();
    // Measured before setRunning(false); a start at 10000 ms and an end at 13900 ms reports 3 s.
    const qint64 seconds = (QDateTime::currentMSecsSinceEpoch() - startedMs_) / 1000;
    work_ = nullptr;
    setRunning(false);
    // The cases are checked in this order: a statement that did not end, then a stop, then a
    // failure, then success. A stopped statement therefore never shows its error or its rows.
    if (!ended) {
        // Still in the engine: it keeps its attachment, and the next statement gets a new one.
        own_.reset();
        lstatus->setText(QStringLiteral("The statement did not stop; it was left to the database."));
    } else if (stopped) {
        lstatus->setText(
            QStringLiteral("Stopped after %1 s; nothing of the statement was kept.").arg(seconds));
    } else if (!run->outcome) {
        lstatus->clear();
        ui::show(run->outcome);
    } else {
        lstatus->setText(QStringLiteral("Done in %1 s.").arg(seconds));
        showRows(text, run->rows);
    }
    // When closeWhenStopped_ is found set after the statement ends, the dialog is accepted now and
    // the flag cleared.
    if (closeWhenStopped_) {
        closeWhenStopped_ = false;
        accept();
    } else {
        Memo1->setFocus();
    }
}

// Replaces the whole grid. The headers come from the result's columns, and each value becomes one
// item formatted by Field::displayTextOf; a result with no columns leaves an empty grid. The
// trimmed statement then goes to the history and the editor is cleared for the next one.
void Tf_esql::showRows(const QString& text, const db::Result& rows) {
    Query1->clear();
    QStringList headers;
    for (const db::ColumnInfo& c : rows.columns) headers << c.name;
    Query1->setHorizontalHeaderLabels(headers);
    for (const db::Row& row : rows.rows) {
        QList<QStandardItem*> cells;
        for (const db::Value& v : row) cells << new QStandardItem(Field::displayTextOf(v, QString()));
        Query1->appendRow(cells);
    }
    DBGrid1->resizeColumnsToContents();
    Memo2->appendPlainText(text.trimmed());
    Memo1->clear();
    Memo1->setFocus();
}
