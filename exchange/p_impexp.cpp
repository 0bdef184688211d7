/*
 * Builds the "backup" window and runs its two jobs with the shared TBackupFile component `Back`,
 * whose callbacks feed the file label and percent bar. Export packs the date range, the "One By
 * One" flag and the typed folder into an impexp::ExportRequest for impexp::exportSales. Import
 * hands the typed archive path to impexp::importTables. After either one succeeds, the handler
 * shows a message, accepts the window and calls endProgram. runCloseExport builds the same window
 * but never shows it, and runs the export at once on pending sales only.
 */
#include "exchange/p_impexp.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/p_posmodule.h"
#include "exchange/backupfile.h"
#include "exchange/impexp.h"
#include "exchange/transferparts.h"
#include "platform/dateformat.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "ui/theme.h"
#include "ui/touchkeys.h"
#include "ui/windowguard.h"

// Points at the first window built. The destructor clears it only when that same window goes away.
Tf_impexp* f_impexp = nullptr;

namespace {

// One height is shared by the edits, date boxes, check box and browse buttons, so each grid row
// lines up.
constexpr int kRowHeight = 52;

QPushButton* browseButton(const QString& name, QWidget* parent) {
    auto* b = new QPushButton(QStringLiteral("..."), parent);
    b->setObjectName(name);
    b->setFont(ui::pixelFont(b->font(), 20, true));
    b->setFixedSize(ui::kTouchKey.width(), kRowHeight);
    return b;
}

}  // namespace

Tf_impexp::Tf_impexp(Tposmodule& module, QWidget* parent)
    : QDialog(parent, ui::dialogFlags(true, true, false)), posmodule_(module) {
    setObjectName(QStringLiteral("f_impexp"));
    // A second window built while one exists leaves the pointer alone. runCloseExport's hidden
    // window is one such case.
    if (!f_impexp) f_impexp = this;
    setWindowTitle(QStringLiteral("backup"));
    ui::theme::setLook(this, "framed");
    // The data module is destroyed before quit is asked. quit only ends the event loop once
    // control returns to it, so the caller's remaining lines still run.
    endProgram = [this] {
        posmodule_.DataModuleDestroy();
        QCoreApplication::quit();
    };

    const QFont text = ui::pixelFont(font(), 20);
    // The helpers capture `this` and `text` by reference. They are only called inside the
    // constructor, while both still exist.
    auto label = [&](const QString& caption, const char* name) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(ui::pixelFont(font(), 20, true));
        return l;
    };
    auto edit = [&](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setFont(text);
        e->setMinimumSize(460, kRowHeight);
        return e;
    };
    auto date = [&](const char* name) {
        auto* d = new QDateEdit(this);
        d->setObjectName(QString::fromLatin1(name));
        d->setDisplayFormat(QString::fromLatin1(platform::kDateFormat));
        d->setCalendarPopup(true);
        d->setFont(ui::pixelFont(font(), 22, true));
        d->setMinimumSize(210, kRowHeight);
        return d;
    };

    Label1 = label(QStringLiteral("Import File"), "Label1");
    fomcomp = edit("fomcomp");
    fomcomp->setPlaceholderText(QStringLiteral("*.bsz"));
    fomcompButton = browseButton(QStringLiteral("fomcompButton"), this);
    Label2 = label(QStringLiteral("Export Path"), "Label2");
    fff = edit("fff");
    // A placeholder only: FormCreate replaces it with impexp::defaultArchiveFolder() at the end of
    // the constructor.
    fff->setText(QStringLiteral("d:\\data"));
    fffButton = browseButton(QStringLiteral("fffButton"), this);
    fromdate = date("fromdate");
    todate = date("todate");
    CheckBox1 = new QCheckBox(QStringLiteral("One By One"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setFont(text);
    // Checked by default. runCloseExport reads this default for its request, because its window is
    // never shown.
    CheckBox1->setChecked(true);
    CheckBox1->setMinimumHeight(kRowHeight);

    BitBtn2 =
        exchange::bigButton(QStringLiteral("Export To File (To Server)"), QStringLiteral("BitBtn2"), this);
    // Export is the default button, so Enter runs it. The other buttons turn autoDefault off so
    // that focusing them does not take Enter over.
    BitBtn2->setDefault(true);
    BitBtn2->setAutoDefault(true);
    BitBtn3 = exchange::bigButton(QStringLiteral("Import Stock From External File"),
                                  QStringLiteral("BitBtn3"), this);
    BitBtn3->setAutoDefault(false);
    BitBtn1 = exchange::bigButton(QStringLiteral("Close"), QStringLiteral("BitBtn1"), this);
    BitBtn1->setAutoDefault(false);

    l_file = exchange::fileLabel(this);
    prog = exchange::percentBar(this);
    list = new QListWidget(this);
    list->setObjectName(QStringLiteral("list"));
    list->hide();

    Back = new TBackupFile(this);
    Back->setObjectName(QStringLiteral("Back"));
    // The bool& argument is left untouched, so progress never asks the component to stop.
    Back->OnProgress = [this](TBackupFile&, const QString& name, int percent, bool&) {
        BackProgress(name, percent);
    };
    // Restoring reports only the file name; the bar keeps its last percent.
    Back->OnRestoreFile = [this](TBackupFile&, QString& name, qint32, bool&) { BackRestoreFile(name); };

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(fomcomp, 0, 1, 1, 3);
    grid->addWidget(fomcompButton, 0, 4);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(fff, 1, 1, 1, 3);
    grid->addWidget(fffButton, 1, 4);
    auto* from = label(QStringLiteral("From"), "LabelFrom");
    auto* to = label(QStringLiteral("To"), "LabelTo");
    grid->addWidget(from, 2, 0);
    auto* dates = new QHBoxLayout;
    dates->setSpacing(12);
    dates->addWidget(fromdate);
    dates->addWidget(to);
    dates->addWidget(todate);
    dates->addStretch(1);
    dates->addWidget(CheckBox1);
    grid->addLayout(dates, 2, 1, 1, 4);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(BitBtn2, 1);
    buttons->addWidget(BitBtn3, 1);
    buttons->addWidget(BitBtn1);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(20, 20, 20, 20);
    box->setSpacing(16);
    box->addLayout(grid);
    box->addLayout(buttons);
    box->addWidget(l_file);
    box->addWidget(prog);
    box->addWidget(list);

    connect(BitBtn2, &QPushButton::clicked, this, &Tf_impexp::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tf_impexp::BitBtn3Click);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    ui::setEscapeButton(BitBtn1);  // Esc closes the window; it never runs the import
    connect(fomcompButton, &QPushButton::clicked, this, &Tf_impexp::chooseImportFile);
    connect(fffButton, &QPushButton::clicked, this, &Tf_impexp::chooseExportFolder);
    const QList<QWidget*> order = {fomcomp, fomcompButton, fff,     fffButton, fromdate,
                                   todate,  CheckBox1,     BitBtn2, BitBtn3,   BitBtn1};
    // Each widget is chained to the one before it, giving the order of the list from the import
    // file to Close.
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

    // Runs last because it writes into the date boxes and the folder edit built above.
    FormCreate();
}

Tf_impexp::~Tf_impexp() {
    if (f_impexp == this) f_impexp = nullptr;
}

void Tf_impexp::FormCreate() {
    const QDate today = posmodule_.today();
    fromdate->setDate(today);
    todate->setDate(today);
    fff->setText(impexp::defaultArchiveFolder());
}

void Tf_impexp::setBusy(bool busy) {
    // Only buttons are disabled. The click handlers check isEnabled first, so a click that arrives
    // while busy does nothing.
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn1, BitBtn2, BitBtn3, fomcompButton, fffButton})
        w->setEnabled(!busy);
}

void Tf_impexp::BackProgress(const QString& filename, int percent) {
    l_file->setText(filename);
    prog->setValue(percent);
}

void Tf_impexp::BackRestoreFile(const QString& filename) {
    l_file->setText(filename);
}

void Tf_impexp::BitBtn2Click() {
    if (!BitBtn2->isEnabled()) return;
    setBusy(true);
    // The hidden list ends up with exactly one entry, the *.db pattern of impexp::exportFolder().
    list->clear();
    list->addItem(QDir(impexp::exportFolder()).filePath(QStringLiteral("*.db")));
    impexp::ExportRequest request;
    request.from = fromdate->date();
    request.to = todate->date();
    request.oneByOne = CheckBox1->isChecked();
    request.archiveFolder = fff->text().trimmed();
    // exportSales fills in how many rows went out. Zero still counts as a success but gets its own
    // message.
    int rows = 0;
    const Outcome result = impexp::exportSales(posmodule_, *Back, request, nullptr, &rows);
    // The bar is reset before the result is looked at, so a failed run leaves it at zero too.
    prog->setValue(0);
    setBusy(false);
    // When ui::show returns false the handler stops here: there is no message, the window stays
    // open and endProgram is not called.
    if (!ui::show(result)) return;
    if (rows > 0) {
        ui::dialogs().message(QStringLiteral("Export To File Is Done.."));
    } else {
        // Both dates are shown in the same platform::kDateFormat that the date boxes display.
        const QString format = QString::fromLatin1(platform::kDateFormat);
        ui::dialogs().message(QStringLiteral("Nothing was exported: there are no posted sales from %1 to %2.")
                                  .arg(request.from.toString(format), request.to.toString(format)));
    }
    // Reached for any non-zero or zero row count, so an empty export also ends the program.
    accept();
    if (endProgram) endProgram();
}

void Tf_impexp::BitBtn3Click() {
    if (!BitBtn3->isEnabled()) return;
    setBusy(true);
    // The path goes in as typed, without trimming. An empty field is left to importTables to
    // judge.
    const Outcome result = impexp::importTables(posmodule_, *Back, fomcomp->text());
    prog->setValue(0);
    setBusy(false);
    if (!ui::show(result)) return;
    ui::dialogs().message(QStringLiteral("Import from file Is Done.."));
    accept();
    if (endProgram) endProgram();
}

void Tf_impexp::chooseImportFile() {
    const QString name = QFileDialog::getOpenFileName(this, Label1->text(), fomcomp->text(),
                                                      QStringLiteral("Brask Soft Zip Files (*.bsz)"), nullptr,
                                                      QFileDialog::DontUseNativeDialog);
    // A cancelled dialog returns an empty name, which keeps the current text.
    if (!name.isEmpty()) fomcomp->setText(name);
}

void Tf_impexp::chooseExportFolder() {
    // The typed path goes through platform::mapLocalPath before it becomes the dialog's start
    // folder. The chosen folder is stored as the dialog returns it.
    const QString folder =
        QFileDialog::getExistingDirectory(this, Label2->text(), platform::mapLocalPath(fff->text()),
                                          QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (!folder.isEmpty()) fff->setText(folder);
}

bool runCloseExport(Tposmodule& module) {
    // The window lives on the stack and is never shown. It only supplies the defaults, the Back
    // component and endProgram.
    Tf_impexp window(module);
    const QDate today = module.today();
    window.fromdate->setDate(today);
    window.todate->setDate(today);
    impexp::ExportRequest request;
    request.from = today;
    request.to = today;
    request.oneByOne = window.CheckBox1->isChecked();
    request.archiveFolder = window.fff->text().trimmed();
    // Unlike the button, this export covers every sale not exported yet. The from and to dates of
    // today go in alongside that flag.
    request.pendingOnly = true;
    int rows = 0;
    const Outcome result = impexp::exportSales(module, *window.Back, request, nullptr, &rows);
    window.prog->setValue(0);
    // Success is judged by result.ok() alone; a zero row count only changes the message.
    if (result.ok()) {
        ui::dialogs().message(
            rows > 0 ? QStringLiteral("Export To File Is Done..")
                     : QStringLiteral("Nothing was exported: every posted sale went out before."));
    } else {
        // The failure is logged, then shown with kCloseExportKept added on a new line below the
        // original message.
        qWarning() << "end-of-day export:" << result.text();
        ui::show(Outcome::failed(result.message() + u'\n' + kCloseExportKept, result.error()));
    }
    // The day is posted: the program ends either way, and sales not exported
    // go with the next export.
    if (window.endProgram) window.endProgram();
    // The result is read after endProgram, which only asks the event loop to quit and so returns
    // here first.
    return result.ok();
}
