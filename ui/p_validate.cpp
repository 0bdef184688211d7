/*
 * Builds the database maintenance window and runs its four services: validation, backup, restore
 * and adding the database user. Every button goes through runService, which runs the chosen
 * service on a platform::LongWork thread and waits while the window stays responsive. During a run
 * the file and service buttons are disabled, Stop is enabled, and the busy bar and result label
 * show the work. Afterwards each button gets back the enabled state it had before. work_ is set
 * only during that wait, and running(), Stop, Exit, Escape and closing all check it.
 */
#include "ui/p_validate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>

#include "data/maintenance.h"
#include "platform/dialogs.h"
#include "platform/longwork.h"
#include "platform/paths.h"
#include "ui/fillscreen.h"
#include "ui/theme.h"
#include "ui/touchkeys.h"

// Set only by the first window constructed, and cleared by that window's destructor.
Tf_validate* f_validate = nullptr;

namespace {

// This gives all the window's buttons one look; autoDefault is off, so a focused button does not
// become the dialog's default for Enter.
QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFont(ui::pixelFont(b->font(), 18, true));
    b->setMinimumSize(150, 56);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

Tf_validate::Tf_validate(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("f_validate"));
    if (!f_validate) f_validate = this;
    setWindowTitle(QStringLiteral("Server Database Validation"));
    setFont(ui::pixelFont(font(), 16));
    ui::theme::setLook(this, "tool");

    // The file starts as the local POSLUMERIA.gdb; the field is read-only, so only Browse changes
    // it.
    Edit1 = new QLineEdit(platform::localFile(QStringLiteral("POSLUMERIA.gdb")), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit1->setMinimumHeight(44);
    BtnBrowse = button(QStringLiteral("..."), "BtnBrowse", this);
    BtnBrowse->setMinimumWidth(64);
    BtnValidation = button(QStringLiteral("Validation"), "BtnValidation", this);
    BtnBackup = button(QStringLiteral("Backup"), "BtnBackup", this);
    BtnRestore = button(QStringLiteral("Restore"), "BtnRestore", this);
    BtnRestore->setEnabled(false);  // until a backup has finished here
    BtnAddUser = button(QStringLiteral("Add User"), "BtnAddUser", this);
    BtnStop = button(QStringLiteral("Stop"), "BtnStop", this);
    BtnStop->setEnabled(false);
    BtnExit = button(QStringLiteral("Exit"), "BtnExit", this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFont(ui::pixelFont(font(), 14));
    myl = new QLabel(this);
    myl->setObjectName(QStringLiteral("myl"));
    myl->setFont(ui::pixelFont(font(), 26, true));
    myl->setMinimumHeight(52);
    busy = new QProgressBar(this);
    busy->setObjectName(QStringLiteral("busy"));
    busy->setRange(0, 0);  // runs without an end while shown
    busy->setTextVisible(false);
    busy->setMaximumHeight(12);
    busy->hide();

    // Each default forwards to the maintenance function of the same role, and runService supplies
    // the stop flag.
    services.validate = [](const QString& file, QStringList* out, const db::StopFlag& stop) {
        return maintenance::validateDatabase(file, out, stop);
    };
    services.backup = [](const QString& file, QStringList* out, const db::StopFlag& stop) {
        return maintenance::backupDatabase(file, out, stop);
    };
    services.restore = [](const QString& file, QStringList* out, QString* copy, const db::StopFlag& stop) {
        return maintenance::restoreDatabase(file, out, copy, stop);
    };
    services.addUser = [](const QString& file) { return maintenance::addDatabaseUser(file); };

    connect(BtnBrowse, &QPushButton::clicked, this, &Tf_validate::BtnBrowseClick);
    connect(BtnValidation, &QPushButton::clicked, this, &Tf_validate::BtnValidationClick);
    connect(BtnBackup, &QPushButton::clicked, this, &Tf_validate::BtnBackupClick);
    connect(BtnRestore, &QPushButton::clicked, this, &Tf_validate::BtnRestoreClick);
    connect(BtnAddUser, &QPushButton::clicked, this, &Tf_validate::BtnAddUserClick);
    connect(BtnStop, &QPushButton::clicked, this, &Tf_validate::BtnStopClick);
    // Exit goes through stopBeforeClosing and accepts only when it returns false;
    // closeWhenStopped_ is passed along, and when it is set runService accepts the window after
    // the run.
    connect(BtnExit, &QPushButton::clicked, this, [this] {
        if (!platform::stopBeforeClosing(work_, closeWhenStopped_)) accept();
    });

    auto* file = new QHBoxLayout;
    file->addWidget(Edit1, 1);
    file->addWidget(BtnBrowse);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BtnValidation, BtnBackup, BtnRestore, BtnAddUser, BtnStop}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BtnExit);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(14, 14, 14, 14);
    box->setSpacing(10);
    box->addLayout(file);
    box->addLayout(buttons);
    box->addWidget(myl);
    box->addWidget(busy);
    box->addWidget(Memo1, 1);
    resize(900, 620);

    // The result scrolls by like a LED sign when it is wider than its place.
    scroll_ = new QTimer(this);
    scroll_->setInterval(150);
    // Every 150 ms the text moves one character left. For example, with ledText_ "Done" the loop
    // is "Done" plus six spaces, 10 characters, and offset_ 3 shows "e      Don". Text that fits
    // the label is shown whole.
    connect(scroll_, &QTimer::timeout, this, [this] {
        if (ledText_.isEmpty()) return;
        const QString loop = ledText_ + QStringLiteral("      ");
        offset_ = (offset_ + 1) % int(loop.size());
        myl->setText(myl->fontMetrics().horizontalAdvance(ledText_) < myl->contentsRect().width()
                         ? ledText_
                         : loop.mid(offset_) + loop.left(offset_));
    });
    scroll_->start();
}

Tf_validate::~Tf_validate() {
    if (f_validate == this) f_validate = nullptr;
}

void Tf_validate::setLed(const QString& text, bool good) {
    ledText_ = text;
    // A new result starts again from its first character, and the "good" state lets the theme
    // colour the label.
    offset_ = 0;
    myl->setText(text);
    ui::theme::setState(myl, "good", good);
}

void Tf_validate::showOutput(const QStringList& lines) {
    Memo1->setPlainText(lines.join(u'\n'));
    // The view moves to the end, so the last lines, where an error is appended, are visible.
    Memo1->moveCursor(QTextCursor::End);
}

void Tf_validate::BtnBrowseClick() {
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Database"), Edit1->text(),
                                                      QStringLiteral("Brask Files (*.brk *.gdb)"));
    // Cancelling the file dialog returns an empty name, which keeps the current file.
    if (!file.isEmpty()) Edit1->setText(file);
}

void Tf_validate::BtnStopClick() {
    // Stop only raises the stop flag through LongWork; the service has to notice it, and
    // runService reports whether it ended.
    if (!running()) return;
    setLed(QStringLiteral("Stopping..."), false);
    work_->stop();
}

void Tf_validate::reject() {
    // Escape and the window's close button go through the same check as Exit.
    if (!platform::stopBeforeClosing(work_, closeWhenStopped_)) QDialog::reject();
}

void Tf_validate::closeEvent(QCloseEvent* e) {
    if (platform::stopBeforeClosing(work_, closeWhenStopped_)) return e->ignore();
    QDialog::closeEvent(e);
}

Outcome Tf_validate::runService(const QString& doing, const QString& what,
                                std::function<Outcome(const db::StopFlag& stop)> service) {
    // A second run while one is active is refused at once, and the handlers then return without
    // touching the output, because running() is still true.
    if (running()) return Outcome::refused(QStringLiteral("Wait for the running service, or stop it."));
    // Each button's enabled state is saved before it is disabled, so a disabled Restore, which
    // waits for a backup, is not enabled by a run.
    const QList<QWidget*> idle = {BtnBrowse, BtnValidation, BtnBackup, BtnRestore, BtnAddUser};
    QList<bool> enabled;
    for (QWidget* w : idle) {
        enabled << w->isEnabled();
        w->setEnabled(false);
    }
    BtnStop->setEnabled(true);
    busy->show();
    setLed(doing, true);

    // These are held in shared pointers, so the thread's copies of the flag and the result do not
    // depend on this stack frame.
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    auto result = std::make_shared<Outcome>();
    platform::LongWork work(
        doing,
        [service = std::move(service), stopped, result] {
            *result = service([stopped] { return bool(*stopped); });
        },
        [stopped] { *stopped = true; });
    // work_ points at the local LongWork only for the wait, which is exactly when running() is
    // true.
    work_ = &work;
    const bool ended = work.waitResponsive();
    lastEnded_ = ended;
    work_ = nullptr;

    busy->hide();
    BtnStop->setEnabled(false);
    for (qsizetype i = 0; i < idle.size(); ++i) idle[i]->setEnabled(enabled[i]);
    // When the service did not end, its result is not read; the message gives the stop bound in
    // whole seconds, so 10000 ms reads as 10 s.
    const Outcome o =
        ended ? *result
              : Outcome::failed(what, QStringLiteral("The service did not stop within %1 s; it was "
                                                     "left to end on its own.")
                                          .arg(platform::LongWork::stopBoundMs() / 1000));
    // A close requested during the run happens now; it is queued so that the click handler that
    // started the run finishes first.
    if (closeWhenStopped_) {
        closeWhenStopped_ = false;
        QTimer::singleShot(0, this, &QDialog::accept);
    }
    return o;
}

void Tf_validate::BtnValidationClick() {
    Memo1->clear();
    auto out = std::make_shared<QStringList>();
    const Outcome o = runService(QStringLiteral("Validating..."), QStringLiteral("Error to Validate!!"),
                                 [run = services.validate, file = Edit1->text(),
                                  out](const db::StopFlag& stop) { return run(file, out.get(), stop); });
    // A refusal while another service runs leaves that service's output and label alone.
    if (o.isRefused() && running()) return;
    QStringList lines = lastEnded_ ? *out : QStringList();  // a service left running still writes its own
    if (!o.error().isEmpty()) lines << o.error();
    // An empty list from validation is reported as a clean file.
    showOutput(lines.isEmpty() ? QStringList{QStringLiteral("No errors found.")} : lines);
    setLed(o ? QStringLiteral("Validation Complete") : QStringLiteral("Error to Validate!!"), o.ok());
}

void Tf_validate::BtnBackupClick() {
    Memo1->clear();
    auto out = std::make_shared<QStringList>();
    const Outcome o = runService(QStringLiteral("Backing up..."), QStringLiteral("Error to Backup!"),
                                 [run = services.backup, file = Edit1->text(),
                                  out](const db::StopFlag& stop) { return run(file, out.get(), stop); });
    if (o.isRefused() && running()) return;
    QStringList lines = lastEnded_ ? *out : QStringList();  // a service left running still writes its own
    if (!o.error().isEmpty()) lines << o.error();
    showOutput(lines);
    setLed(o ? QStringLiteral("Backup Complete") : QStringLiteral("Error to Backup!"), o.ok());
    // Restore is enabled only by a successful backup in this window, and a failed backup disables
    // it again.
    BtnRestore->setEnabled(o.ok());
}

void Tf_validate::BtnRestoreClick() {
    Memo1->clear();
    auto out = std::make_shared<QStringList>();
    auto copy = std::make_shared<QString>();
    const Outcome o =
        runService(QStringLiteral("Restoring..."), QStringLiteral("Error to Restore!"),
                   [run = services.restore, file = Edit1->text(), out, copy](const db::StopFlag& stop) {
                       return run(file, out.get(), copy.get(), stop);
                   });
    if (o.isRefused() && running()) return;
    QStringList lines = lastEnded_ ? *out : QStringList();  // a service left running still writes its own
    // The path of the copy made before the restore goes first, but only when the service ended and
    // filled it in.
    if (lastEnded_ && !copy->isEmpty())
        lines.prepend(QStringLiteral("Copy of the database before the restore: ") + *copy);
    if (!o.error().isEmpty()) lines << o.error();
    showOutput(lines);
    // A refusal that gets this far did not come from a busy window, so its message goes to the
    // label.
    if (o.isRefused()) {
        setLed(o.message(), false);
        return;
    }
    setLed(o ? QStringLiteral("Restore Complete") : QStringLiteral("Error to Restore!"), o.ok());
    // After a successful restore, another backup is needed before Restore can run again.
    if (o) BtnRestore->setEnabled(false);
}

void Tf_validate::BtnAddUserClick() {
    const Outcome o = runService(
        QStringLiteral("Adding the user..."), QStringLiteral("The database user could not be added."),
        [run = services.addUser, file = Edit1->text()](const db::StopFlag&) { return run(file); });
    if (o.isRefused() && running()) return;
    // A failure is shown through ui::show instead of on the label.
    if (o)
        setLed(QStringLiteral("User Added"), true);
    else
        ui::show(o);
}
