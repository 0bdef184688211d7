/*
 * A dialog for the till's FTP exchange with the back office: stock and account downloads,
 * uploading transactions, a sales sheet export, opening a quarter and designing the sheet's
 * template. The buttons go through download or RzBitBtn5Click to the ftpx functions, handing them
 * progress(), whose run callback is runTransfer. runTransfer runs the transfer as a LongWork and
 * keeps the window painting; the window and the work share only an atomic percent, a stop flag and
 * the outcome, and a timer shows the percent. "Close" during a transfer asks the work to stop, and
 * finish then closes the window once the work has ended.
 */
#include "exchange/p_ftp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <atomic>

#include "data/p_posmodule.h"
#include "data/users.h"
#include "exchange/backupfile.h"
#include "exchange/salessheet.h"
#include "exchange/transferparts.h"
#include "platform/dateformat.h"
#include "platform/dialogs.h"
#include "platform/longwork.h"
#include "ui/theme.h"
#include "ui/touchkeys.h"
#include "ui/windowguard.h"

// Points to the first dialog created, and is cleared by that dialog's destructor.
Tf_ftp* f_ftp = nullptr;

namespace {

constexpr int kRowHeight = 56;

// Lets the window repaint while a transfer runs, without taking taps.
void keepPainting() {
    // Pending paint and timer events run, while taps and keys wait until the work ends.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

Tf_ftp::Tf_ftp(Tposmodule& module, QWidget* parent)
    : QDialog(parent, ui::dialogFlags(true, true, false)), posmodule_(module) {
    setObjectName(QStringLiteral("f_ftp"));
    // A later dialog does not take over the global.
    if (!f_ftp) f_ftp = this;
    setWindowTitle(QStringLiteral("Ftp"));
    ui::theme::setLook(this, "framed");

    auto date = [&](const char* name) {
        auto* d = new QDateEdit(this);
        d->setObjectName(QString::fromLatin1(name));
        d->setDisplayFormat(QString::fromLatin1(platform::kDateFormat));
        d->setCalendarPopup(true);
        d->setFont(ui::pixelFont(font(), 22, true));
        d->setMinimumSize(210, kRowHeight);
        return d;
    };

    GroupBox2 = new QGroupBox(QStringLiteral("Download"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setFont(ui::pixelFont(font(), 18, true));
    RzBitBtn2 = exchange::bigButton(QStringLiteral("Ftp ALL Stock/Acc# Download"),
                                    QStringLiteral("RzBitBtn2"), GroupBox2);
    RzBitBtn6 =
        exchange::bigButton(QStringLiteral("Ftp Stock Download"), QStringLiteral("RzBitBtn6"), GroupBox2);
    auto* down = new QVBoxLayout(GroupBox2);
    down->setSpacing(12);
    down->addWidget(RzBitBtn2);
    down->addWidget(RzBitBtn6);

    GroupBox1 = new QGroupBox(QStringLiteral("Upload"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setFont(ui::pixelFont(font(), 18, true));
    DateEdit1 = date("DateEdit1");
    DateEdit2 = date("DateEdit2");
    DateEdit1->setParent(GroupBox1);
    DateEdit2->setParent(GroupBox1);
    RzBitBtn5 =
        exchange::bigButton(QStringLiteral("Upload Transactions"), QStringLiteral("RzBitBtn5"), GroupBox1);
    wwww = exchange::bigButton(QStringLiteral("Export WFP File "), QStringLiteral("wwww"), GroupBox1);
    // The template designer is reached by a right-click on the export button.
    wwwwMenu = new QMenu(wwww);
    wwwwMenu->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* design = wwwwMenu->addAction(QStringLiteral("design excel"));
    design->setObjectName(QStringLiteral("designexcel1"));
    wwww->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(wwww, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { wwwwMenu->popup(wwww->mapToGlobal(at)); });
    connect(design, &QAction::triggered, this, &Tf_ftp::designexcel1Click);
    auto* up = new QGridLayout(GroupBox1);
    up->setSpacing(12);
    up->addWidget(DateEdit1, 0, 0);
    up->addWidget(DateEdit2, 0, 1);
    up->addWidget(RzBitBtn5, 1, 0);
    up->addWidget(wwww, 1, 1);

    RzBitBtn8 = exchange::bigButton(QStringLiteral("Download  Job,Depart,Contact,Ware House"),
                                    QStringLiteral("RzBitBtn8"), this);
    RzBitBtn1 = exchange::bigButton(QStringLiteral("Open Quarter"), QStringLiteral("RzBitBtn1"), this);
    BitBtn1 = exchange::bigButton(QStringLiteral("Close"), QStringLiteral("BitBtn1"), this);

    myfile = new QLabel(this);
    myfile->setObjectName(QStringLiteral("myfile"));
    myfile->setFont(ui::pixelFont(font(), 18, true));
    myfile->setTextFormat(Qt::PlainText);
    l_file = exchange::fileLabel(this);
    prog = exchange::percentBar(this);
    Animate1 = new QProgressBar(this);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    // A 0..0 range makes the bar an endless busy indicator.
    Animate1->setRange(0, 0);  // runs without an end while shown
    Animate1->setTextVisible(false);
    Animate1->setMaximumHeight(12);
    Animate1->hide();

    Back = new TBackupFile(this);
    Back->setObjectName(QStringLiteral("Back"));
    Back->BackupTitle.clear();
    Back->setBackupMode(TBackupFile::bmAll);
    Back->CompressionLevel = TBackupFile::clFastest;
    Back->RestoreMode = TBackupFile::rmAll;
    Back->MaxSize = 0;
    // Archive progress shows the file name and percent and repaints; the callback never sets the
    // stop flag.
    Back->OnProgress = [this](TBackupFile&, const QString& name, int percent, bool&) {
        l_file->setText(name);
        prog->setValue(percent);
        keepPainting();
    };
    Back->OnRestoreFile = [this](TBackupFile&, QString& name, qint32, bool&) {
        l_file->setText(name);
        keepPainting();
    };

    auto* groups = new QHBoxLayout;
    groups->setSpacing(16);
    groups->addWidget(GroupBox2, 1);
    groups->addWidget(GroupBox1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(RzBitBtn8, 1);
    buttons->addWidget(RzBitBtn1);
    buttons->addWidget(BitBtn1);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(20, 20, 20, 20);
    box->setSpacing(14);
    box->addWidget(myfile);
    box->addLayout(groups);
    box->addLayout(buttons);
    box->addWidget(l_file);
    box->addWidget(prog);
    box->addWidget(Animate1);

    connect(RzBitBtn2, &QPushButton::clicked, this, &Tf_ftp::RzBitBtn2Click);
    connect(RzBitBtn6, &QPushButton::clicked, this, &Tf_ftp::RzBitBtn6Click);
    connect(RzBitBtn8, &QPushButton::clicked, this, &Tf_ftp::RzBitBtn8Click);
    connect(RzBitBtn5, &QPushButton::clicked, this, &Tf_ftp::RzBitBtn5Click);
    connect(wwww, &QPushButton::clicked, this, &Tf_ftp::wwwwClick);
    connect(RzBitBtn1, &QPushButton::clicked, this, &Tf_ftp::RzBitBtn1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    ui::setEscapeButton(BitBtn1);
    const QList<QWidget*> order = {RzBitBtn2, RzBitBtn6, DateEdit1, DateEdit2, RzBitBtn5,
                                   wwww,      RzBitBtn8, RzBitBtn1, BitBtn1};
    // Chains each widget to the next in the listed order.
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

    // FormShow runs at construction, and a failure there leaves ready_ false.
    FormShow();
}

Tf_ftp::~Tf_ftp() {
    if (f_ftp == this) f_ftp = nullptr;
}

// Both dates start at today. Once the server answers, the start date moves back ftpx::ftpDays
// days: with 7, it becomes today minus 7. Without a server the window is marked not ready and the
// job list is not read.
void Tf_ftp::FormShow() {
    QString name;
    const Outcome named = ftpx::uploadArchiveName(&name);
    if (!named) {
        ui::show(named);
        ready_ = false;
        return;
    }
    myfile->setText(name);
    const QDate today = posmodule_.today();
    DateEdit2->setDate(today);
    DateEdit1->setDate(today);
    // Every button works with the back office: when it cannot be reached the window says so
    // and does not come up, and the till goes on.
    const Outcome read = attempt(QStringLiteral("The back office cannot be reached."), [&] {
        db::Connection& server = posmodule_.server();
        DateEdit1->setDate(today.addDays(-ftpx::ftpDays(server)));
        jobs_ = ftpx::ftpJobs(server);
    });
    if (!read) {
        ui::show(read);
        ready_ = false;
    }
}

// Disables both groups and shows the busy bar; NMFTP1Disconnect undoes exactly this.
void Tf_ftp::NMFTP1Connect() {
    GroupBox1->setEnabled(false);
    GroupBox2->setEnabled(false);
    Animate1->show();
    keepPainting();
}

void Tf_ftp::NMFTP1Disconnect() {
    Animate1->hide();
    GroupBox1->setEnabled(true);
    GroupBox2->setEnabled(true);
}

// Bundles the callbacks the ftpx functions report through; each one updates a widget, and run
// routes every transfer through runTransfer.
ftpx::Progress Tf_ftp::progress() {
    ftpx::Progress p;
    p.transfer = [this](int percent) {
        prog->setValue(percent);
        keepPainting();
    };
    p.transferring = [this](bool busy) { busy ? NMFTP1Connect() : NMFTP1Disconnect(); };
    p.file = [this](const QString& file) {
        l_file->setText(file);
        keepPainting();
    };
    p.run = [this](const std::function<Outcome(ftp::Control&)>& transfer) { return runTransfer(transfer); };
    return p;
}

Outcome Tf_ftp::runTransfer(const std::function<Outcome(ftp::Control&)>& transfer) {
    // Only one transfer at a time; a second request is refused without touching the widgets.
    if (transferring()) return Outcome::refused(QStringLiteral("A file is moving already."));
    // What the transfer's thread and the window share.
    struct Shared {
        // -1 means no percent has been reported yet, so the bar is left as it is.
        std::atomic<int> percent{-1};
        std::atomic<bool> stop{false};
        Outcome outcome;
        bool loginRefused = false;
    };
    auto shared = std::make_shared<Shared>();
    // The groups are held by NMFTP1Connect; the buttons outside them too.
    const QList<QWidget*> held = {GroupBox1, GroupBox2, RzBitBtn8, RzBitBtn1};
    QList<bool> enabled;
    for (QWidget* w : held) {
        enabled << w->isEnabled();
        w->setEnabled(false);
    }
    QTimer shown;
    shown.setInterval(100);
    // The work never touches widgets; this timer copies its latest percent into the bar every 100
    // ms.
    connect(&shown, &QTimer::timeout, this, [this, shared] {
        if (const int p = shared->percent; p >= 0) prog->setValue(p);
    });
    shown.start();
    // The work builds an ftp::Control whose stop polls the shared flag. The last lambda sets that
    // flag when a stop is asked for.
    platform::LongWork work(
        QStringLiteral("the FTP transfer"),
        [shared, transfer] {
            ftp::Control c;
            c.stop = [shared] { return bool(shared->stop); };
            c.progress = [shared](int percent) { shared->percent = percent; };
            shared->outcome = transfer(c);
            shared->loginRefused = c.loginRefused;
        },
        [shared] { shared->stop = true; });
    // work_ lets reject and closeEvent ask the running work to stop.
    work_ = &work;
    const bool ended = work.waitResponsive();
    work_ = nullptr;
    shown.stop();
    for (qsizetype i = 0; i < held.size(); ++i) held[i]->setEnabled(enabled[i]);
    // When the work did not end in time, its outcome is not read, and the message gives the wait
    // in seconds.
    if (!ended)
        return Outcome::failed(QStringLiteral("The transfer did not stop."),
                               QStringLiteral("It was left to end on its own after %1 s.")
                                   .arg(platform::LongWork::stopBoundMs() / 1000));
    if (const int p = shared->percent; p >= 0) prog->setValue(p);
    // After a refused login, the next transfer asks for the password again.
    if (shared->loginRefused) typedPassword_.clear();
    return shared->outcome;
}

void Tf_ftp::reject() {
    // While work runs, the close is deferred and closeWhenStopped_ marks it; finish closes the
    // window later.
    if (!platform::stopBeforeClosing(work_, closeWhenStopped_)) QDialog::reject();
}

void Tf_ftp::closeEvent(QCloseEvent* e) {
    if (platform::stopBeforeClosing(work_, closeWhenStopped_)) return e->ignore();
    QDialog::closeEvent(e);
}

// Returns false when there is no settings file, when reading it fails, or when the password prompt
// is cancelled or empty. A typed password is kept for the window's life and reused until a refused
// login clears it.
bool Tf_ftp::settings(ftpx::Settings* s) {
    if (!ftpx::hasSettingsFile()) return false;
    if (!ui::show(ftpx::readSettings(posmodule_.server(), s))) return false;
    if (s->account.password.trimmed().isEmpty()) {
        if (typedPassword_.isEmpty()) {
            // Asked in the box itself, masked.
            const auto typed = ui::dialogs().password(QStringLiteral("Enter The Password : "));
            if (!typed || typed->isEmpty()) return false;
            typedPassword_ = *typed;
        }
        s->account.password = typedPassword_;
    }
    return true;
}

void Tf_ftp::download(ftpx::Download what) {
    // All three download buttons need the FTPDSTOCK right.
    if (!users::hasRight(*posmodule_.touser, QStringLiteral("FTPDSTOCK"))) {
        ui::show(Outcome::refused(ftpx::kNoRight));
        return;
    }
    ftpx::Settings s;
    if (!settings(&s)) return;
    finish(ftpx::download(posmodule_, *Back, what, s, progress()), true);
}

void Tf_ftp::finish(const Outcome& o, bool sayComplete) {
    // The window was asked to close during the work: the outcome is only logged, and the window
    // closes.
    if (closeWhenStopped_) {
        // "Close" during the transfer: the window goes without a word about the stopped work.
        closeWhenStopped_ = false;
        if (!o) qWarning("FTP: %s", qPrintable(o.text()));
        prog->setValue(0);
        QDialog::reject();
        return;
    }
    // The bar shows the finished work while "complete" is read, and is cleared after.
    if (o)
        prog->setValue(100);
    else
        prog->setValue(0);
    // "Complete" is shown only after a successful outcome, and only when sayComplete asks for it.
    if (ui::show(o) && sayComplete) ui::dialogs().message(ftpx::kComplete);
    prog->setValue(0);
}

void Tf_ftp::RzBitBtn2Click() {
    download(ftpx::Download::AllStockAccounts);
}

void Tf_ftp::RzBitBtn6Click() {
    download(ftpx::Download::Stock);
}

void Tf_ftp::RzBitBtn8Click() {
    download(ftpx::Download::Jobs);
}

void Tf_ftp::RzBitBtn5Click() {
    if (!users::hasRight(*posmodule_.touser, QStringLiteral("FTPUTRANS"))) {
        ui::show(Outcome::refused(ftpx::kNoRight));
        return;
    }
    ftpx::Settings s;
    // The upload runs even without settings, getting a null settings pointer, and then no
    // "complete" message follows. Left-out items are warned about only on success.
    const bool send = settings(&s);
    QStringList leftOut;
    const Outcome o = ftpx::uploadTransactions(posmodule_, *Back, DateEdit1->date(), DateEdit2->date(),
                                               send ? &s : nullptr, progress(), &leftOut);
    if (o && !leftOut.isEmpty()) ui::dialogs().message(ftpx::leftOutMessage(leftOut), ui::Icon::Warning);
    finish(o, send);
}

void Tf_ftp::wwwwClick() {
    // The sheet export reuses the window's progress callbacks, with the groups held for its whole
    // length.
    auto p = progress();
    p.transferring(true);
    const Outcome o = salessheet::exportSheet(posmodule_, DateEdit1->date(), DateEdit2->date(),
                                              salessheet::outsideAccount(), QDateTime::currentDateTime(),
                                              nullptr, p.transfer, p.run);
    p.transferring(false);
    finish(o, true);
}

void Tf_ftp::RzBitBtn1Click() {
    ui::show(salessheet::openQuarter(posmodule_, DateEdit1->date(), DateEdit2->date()));
}

// Opens the sheet's template in the desktop's spreadsheet program; the next sheet is laid
// out as it is saved there.
void Tf_ftp::designexcel1Click() {
    // A template that cannot be prepared is reported and nothing is opened.
    QString path;
    if (!ui::show(salessheet::designTemplate(&path))) return;
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        ui::show(Outcome::failed(
            QStringLiteral("No spreadsheet program is set up on this computer to open the sales sheet's "
                           "template. Open it with one to change the sheet's layout."),
            QDir::toNativeSeparators(path)));
}
