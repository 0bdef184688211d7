/*
 * Builds the manager's control panel from six read-only datasets on the POS connection, three tabs
 * that show them, and slots that search, change bill states, print and open the sales cube.
 * currfac drives Table1 and QITEMS3 drives Table2. Each child table is tied to its master by
 * master fields, and hooks open and close the child together with the master. The constructor must
 * build the tabs before it touches RzDBEdit1, OpenZedEdit and the Zed labels, because currentTab
 * creates them. The Closing Sales and Audit datasets are opened only when their tab is chosen.
 * Bill actions take the bill ID from panelBill and, after a change, call reopenBills to reload the
 * panels at the same position.
 */
#include "backoffice/p_control.h"

#include <QDateEdit>
#include <QDebug>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "backoffice/billpanels.h"
#include "backoffice/closeddays.h"
#include "backoffice/controlpanel.h"
#include "backoffice/dayfigures.h"
#include "backoffice/linesgrid.h"
#include "backoffice/p_cube.h"
#include "backoffice/preview.h"
#include "data/dataset.h"
#include "data/p_posmodule.h"
#include "data/users.h"
#include "platform/dateformat.h"
#include "platform/dialogs.h"
#include "ui/p_repmodule.h"
#include "ui/theme.h"

// Set by the first dialog constructed and cleared by the destructor only while it still points at
// that dialog, so a second instance never takes it over or clears it.
Tf_control* f_control = nullptr;

namespace {

// Display format for money fields: a thousands separator, always two decimals, and a leading minus
// for negatives, for example -1234.5 shows as -1,234.50.
const QString kMoney = QStringLiteral("#,0.00;-#,0.00");

// Figures of a list of lines: amounts with two decimals, quantities as
// they are.
void lineFormats(Dataset& d) {
    // The field names must match the columns of the line tables ITEMS, ITEMS3 and the audit query,
    // all of which share this layout.
    for (const char* f : {"PRICE", "TOTAL"}) d.setFieldDisplayFormat(QString::fromLatin1(f), kMoney);
    for (const char* f : {"QTY", "PACK", "DISCOUNT", "VAT"})
        d.setFieldDisplayFormat(QString::fromLatin1(f), QStringLiteral("#,0.###;-#,0.###"));
}

// autoDefault is off so that pressing Enter in a search box of this dialog does not fire the
// focused or first push button.
QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// The clear button empties the text, and that emits textChanged with an empty string, which the
// search slots receive like any other edit.
QLineEdit* searchEdit(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setFixedWidth(130);
    e->setClearButtonEnabled(true);
    return e;
}

// The action is returned so that the caller can connect its triggered signal in the same
// expression.
QAction* menuItem(QMenu* menu, const QString& caption, const char* name) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// The columns of a bill's lines.
QList<std::pair<QString, QString>> lineColumns() {
    // Field-and-caption pairs shared by both bill-line grids. The audit grid repeats them, but it
    // ends with USERNAME where these end with FIDATE.
    return {{"BARCODE", "Barcode"}, {"DESCR", "Description"}, {"QTY", "Qty"}, {"PACK", "Pack"},
            {"PRICE", "Price"},     {"DISCOUNT", "Discount"}, {"VAT", "Vat"}, {"SITE", "Site"},
            {"TOTAL", "Total"},     {"FIDATE", "Time"}};
}

}  // namespace

Tf_control::Tf_control(Tposmodule& module, QWidget* parent) : QDialog(parent), posmodule_(module) {
    setObjectName(QStringLiteral("f_control"));
    if (!f_control) f_control = this;
    setWindowTitle(QStringLiteral("Control"));
    ui::theme::setLook(this, "office");
    db::Connection* pos = &module.pos();

    currfac = new Dataset(QStringLiteral("currfac"), this);
    currfac->setConnection(pos);
    // The blank middle SQL line is the slot that the Edit1 and Edit2 searches replace through
    // control::applySearch with line index 1.
    currfac->setSql({QStringLiteral("Select * from CURRFAC "), QStringLiteral(" "),
                     QStringLiteral("order by id,autono")});
    currfac->setReadOnly(true);
    currfac->setFieldDisplayFormat(QStringLiteral("TOTAL"), kMoney);
    Table1 = new Dataset(QStringLiteral("Table1"), this);
    Table1->setConnection(pos);
    Table1->setTableName(QStringLiteral("ITEMS"));
    Table1->setIndexFieldNames(QStringLiteral("CURRFAC;ID"));
    // Each currfac row shows only the ITEMS rows whose CURRFAC equals the bill's ID, and the index
    // on CURRFAC;ID keeps those lines in order.
    Table1->setMaster(currfac, {QStringLiteral("ID")}, {QStringLiteral("CURRFAC")});
    Table1->setReadOnly(true);
    lineFormats(*Table1);
    // These hooks make Table1 open right after currfac and close right before it. As a result,
    // every reopen of currfac, as in reopenBills, also reloads the lines.
    currfac->afterOpen = [this](Dataset&) { Table1->open(); };
    currfac->beforeClose = [this](Dataset&) { Table1->close(); };

    Query1 = new Dataset(QStringLiteral("Query1"), this);
    Query1->setConnection(pos);
    // Split as the Z report splits the day: the sold bills, and apart from
    // them the open bills and tables.
    Query1->setSql(dayfigures::currentZedSql());
    Query1->setFieldDisplayFormat(QStringLiteral("SALES"), kMoney);
    Query1->setFieldDisplayFormat(QStringLiteral("OPENTOTAL"), kMoney);

    QITEMS3 = new Dataset(QStringLiteral("QITEMS3"), this);
    QITEMS3->setConnection(pos);
    QITEMS3->setSql(
        {QStringLiteral("SELECT fdate,CURRFAC,MAX(AUTOCURRFAC) AS AUTONO,SUM(TOTAL) AS TOTAL FROM ITEMS3"),
         QStringLiteral("WHERE FDATE=:MYDATE"), QStringLiteral(" "),
         QStringLiteral("GROUP BY fdate,CURRFAC")});
    QITEMS3->setReadOnly(true);
    QITEMS3->setFieldDisplayFormat(QStringLiteral("TOTAL"), kMoney);
    Table2 = new Dataset(QStringLiteral("Table2"), this);
    Table2->setConnection(pos);
    Table2->setTableName(QStringLiteral("ITEMS3"));
    Table2->setIndexFieldNames(QStringLiteral("FDATE;CURRFAC"));
    // Both FDATE and CURRFAC are matched, so a bill number that repeats on another day never pulls
    // in that day's lines.
    Table2->setMaster(QITEMS3, {QStringLiteral("FDATE"), QStringLiteral("CURRFAC")},
                      {QStringLiteral("FDATE"), QStringLiteral("CURRFAC")});
    Table2->setReadOnly(true);
    lineFormats(*Table2);
    QITEMS3->afterOpen = [this](Dataset&) { Table2->open(); };
    QITEMS3->beforeClose = [this](Dataset&) { Table2->close(); };

    qaudit = new Dataset(QStringLiteral("qaudit"), this);
    qaudit->setConnection(pos);
    // Picks the lines with a negative quantity or any discount. The blank middle line keeps the
    // same three-line layout as the other queries.
    qaudit->setSql({QStringLiteral("Select * from items where qty<0 or discount<>0"), QString(),
                    QStringLiteral("order by item,qty,discount")});
    qaudit->setReadOnly(true);
    lineFormats(*qaudit);
    qaudit->addCalculatedField(QStringLiteral("USERNAME"), db::Type::Text, 30);
    // The user of a line is the day header's user, found through the line's MID.
    auto dayUsers = std::make_shared<QHash<QString, QString>>();
    // Runs before every open and rebuilds the map from the rows already loaded in
    // posmodule_.invoice, keyed ID to USER_. If that dataset is closed or lacks either field, the
    // map stays empty and every USERNAME is blank.
    qaudit->beforeOpen = [this, dayUsers](Dataset&) {
        dayUsers->clear();
        Dataset& day = *posmodule_.invoice;
        if (!day.isActive()) return;
        const Field* id = day.findField(QStringLiteral("ID"));
        const Field* user = day.findField(QStringLiteral("USER_"));
        if (!id || !user) return;
        for (int r = 0; r < day.recordCount(); ++r)
            dayUsers->insert(day.valueAt(r, id->index()).toString(),
                             day.valueAt(r, user->index()).toString());
    };
    // Runs for each audit record. For example, a line whose MID is 12 gets the USER_ of the
    // invoice row with ID 12, and an unknown MID gives an empty string.
    qaudit->onCalcFields = [dayUsers](Dataset& d) {
        d[QStringLiteral("USERNAME")].setValue(dayUsers->value(d[QStringLiteral("MID")].asString()));
    };

    // Top bar and pages.
    Rzexit = button(QStringLiteral("Exit"), "Rzexit", this);
    Rzexit->setMinimumWidth(120);
    // Exit closes the dialog as rejected; the dialog has no accept path.
    connect(Rzexit, &QPushButton::clicked, this, &QDialog::reject);
    auto* title = new QLabel(QStringLiteral("Control"), this);
    title->setObjectName(QStringLiteral("title"));
    auto* top = new QHBoxLayout;
    top->addWidget(Rzexit);
    top->addSpacing(12);
    top->addWidget(title);
    top->addStretch(1);

    RzPageControl1 = new QTabWidget(this);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    // The tab builders create the edits, labels and grids that the rest of the constructor uses,
    // so they must run first.
    RzPageControl1->addTab(currentTab(), QStringLiteral("Current Invoices"));
    RzPageControl1->addTab(closingTab(), QStringLiteral("Closing Sales"));
    RzPageControl1->addTab(auditTab(), QStringLiteral("Audit"));
    connect(RzPageControl1, &QTabWidget::currentChanged, this, &Tf_control::RzPageControl1Change);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(10, 8, 10, 10);
    page->setSpacing(8);
    page->addLayout(top);
    page->addWidget(RzPageControl1, 1);

    // Creation: the running total only for a user who may see the ratios.
    canSeeZed_ = users::hasRight(*module.touser, QStringLiteral("ACCREPRATIO"), users::Reading::YesNo);
    RzDBEdit1->setVisible(canSeeZed_);
    OpenZedEdit->setVisible(canSeeZed_);
    // The labels are found by the object names set in currentTab, so renaming them there breaks
    // these lookups.
    findChild<QLabel*>(QStringLiteral("ZedLabel"))->setVisible(canSeeZed_);
    findChild<QLabel*>(QStringLiteral("OpenZedLabel"))->setVisible(canSeeZed_);
    // A failure here is only logged: the dialog still opens, possibly with empty panels and blank
    // totals.
    try {
        currfac->open();
        Query1->open();
        // An empty Query1 leaves the field blank; otherwise displayText applies kMoney.
        RzDBEdit1->setText(Query1->isEmpty() ? QString() : (*Query1)[QStringLiteral("SALES")].displayText());
        OpenZedEdit->setText(Query1->isEmpty() ? QString()
                                               : (*Query1)[QStringLiteral("OPENTOTAL")].displayText());
    } catch (const std::exception& e) {
        qWarning() << "control panel:" << e.what();
    }
    // The closed bill and its lines, for the copy of an old invoice.
    if (repmodule) {
        // The templates reach the closed bill and its lines under these names. The destructor
        // removes both names again.
        repmodule->registerDataset(QStringLiteral("frxoldbill"), *QITEMS3, false);
        repmodule->registerDataset(QStringLiteral("frxoldlines"), *Table2, false);
    }
    // The dialog first takes the screen's available area, then is also marked maximised.
    if (const QScreen* s = screen()) setGeometry(s->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
}

Tf_control::~Tf_control() {
    if (repmodule) {
        repmodule->unregisterDataset(QStringLiteral("frxoldbill"));
        repmodule->unregisterDataset(QStringLiteral("frxoldlines"));
    }
    // Closing currfac also closes Table1 through its beforeClose hook.
    currfac->close();
    Query1->close();
    if (f_control == this) f_control = nullptr;
}

void Tf_control::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Focus starts in the bill-number search each time the dialog is shown.
    Edit1->setFocus();
}

QWidget* Tf_control::currentTab() {
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("TabSheet1"));
    Edit1 = searchEdit("Edit1", tab);
    Edit2 = searchEdit("Edit2", tab);
    RzBitBtn1 = button(QStringLiteral("Force Close All Temp. Invoice"), "RzBitBtn1", tab);
    RzBitBtn2 = button(QStringLiteral("BI"), "RzBitBtn2", tab);
    RzBitBtn2->setMinimumWidth(72);
    // The object names ZedLabel and OpenZedLabel are what the constructor uses to find these
    // labels and hide them.
    auto* zed = new QLabel(QStringLiteral(" Current Zed :  "), tab);
    zed->setObjectName(QStringLiteral("ZedLabel"));
    RzDBEdit1 = new QLineEdit(tab);
    RzDBEdit1->setObjectName(QStringLiteral("RzDBEdit1"));
    RzDBEdit1->setReadOnly(true);
    RzDBEdit1->setFocusPolicy(Qt::NoFocus);
    RzDBEdit1->setAlignment(Qt::AlignRight);
    RzDBEdit1->setMinimumWidth(170);
    auto* open = new QLabel(QStringLiteral(" Open :  "), tab);
    open->setObjectName(QStringLiteral("OpenZedLabel"));
    OpenZedEdit = new QLineEdit(tab);
    OpenZedEdit->setObjectName(QStringLiteral("OpenZedEdit"));
    OpenZedEdit->setReadOnly(true);
    OpenZedEdit->setFocusPolicy(Qt::NoFocus);
    OpenZedEdit->setAlignment(Qt::AlignRight);
    RzMenuButton2 = button(QStringLiteral("Printer"), "RzMenuButton2", tab);
    RzMenuButton2->setMinimumWidth(150);
    // Attached to RzMenuButton2 through setMenu, so clicking the button pops up the menu rather
    // than emitting a slot call.
    PrinterMenu = new QMenu(this);
    PrinterMenu->setObjectName(QStringLiteral("PopupMenu2"));
    connect(menuItem(PrinterMenu, QStringLiteral("Print Current Invoice "), "PrintCurrentInvoice1"),
            &QAction::triggered, this, &Tf_control::PrintCurrentInvoice1Click);
    connect(menuItem(PrinterMenu, QStringLiteral("Print Current Zed"), "PrintCurrentZed1"),
            &QAction::triggered, this, &Tf_control::PrintCurrentZed1Click);
    connect(menuItem(PrinterMenu, QStringLiteral("Print A4"), "PrintA41"), &QAction::triggered, this,
            &Tf_control::PrintA41Click);
    connect(menuItem(PrinterMenu, QStringLiteral("Detail Report"), "DetailReport1"), &QAction::triggered,
            this, &Tf_control::DetailReport1Click);
    connect(menuItem(PrinterMenu, QStringLiteral("Chef Detail Report"), "ChefDetailReport1"),
            &QAction::triggered, this, &Tf_control::ChefDetailReport1Click);
    RzMenuButton2->setMenu(PrinterMenu);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Search By No"), tab));
    bar->addWidget(Edit1);
    bar->addSpacing(6);
    bar->addWidget(new QLabel(QStringLiteral("Search By Amount"), tab));
    bar->addWidget(Edit2);
    bar->addStretch(1);
    bar->addWidget(zed);
    bar->addWidget(RzDBEdit1);
    auto* commands = new QHBoxLayout;
    commands->addWidget(RzBitBtn1);
    commands->addWidget(RzBitBtn2);
    commands->addStretch(1);
    commands->addWidget(open);
    commands->addWidget(OpenZedEdit);
    commands->addSpacing(6);
    commands->addWidget(RzMenuButton2);

    // One panel per currfac row, showing these fields with their captions; moving between panels
    // moves the currfac row that panelBill reads.
    DBCtrlGrid1 = new BillPanels(
        *currfac, {{"AUTONO", "No:"}, {"TOTAL", ""}, {"TABLENO", "Table No : "}, {"NAME", ""}, {"USER_", ""}},
        tab);
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    connect(menuItem(PopupMenu1, QStringLiteral("Close Invoice"), "CloseInvoice1"), &QAction::triggered, this,
            &Tf_control::CloseInvoice1Click);
    connect(menuItem(PopupMenu1, QStringLiteral("Open Invoice =0"), "OpenInvoice01"), &QAction::triggered,
            this, &Tf_control::OpenInvoice01Click);
    // The menu of the chosen panel: a right click or a long press has chosen
    // it already; the menu key keeps the panel chosen by the arrow keys.
    connect(DBCtrlGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // With no chosen bill (closed or empty list) panelBill is 0 and no menu appears.
        if (panelBill() != 0) PopupMenu1->exec(DBCtrlGrid1->viewport()->mapToGlobal(at));
    });
    DBGrid1 = new LinesGrid(*Table1, lineColumns(), true, tab);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));

    auto* box = new QVBoxLayout(tab);
    box->setContentsMargins(8, 8, 8, 8);
    box->addLayout(bar);
    box->addLayout(commands);
    box->addWidget(DBCtrlGrid1, 2);
    box->addWidget(DBGrid1, 3);

    connect(Edit1, &QLineEdit::textChanged, this, &Tf_control::Edit1Change);
    connect(Edit2, &QLineEdit::textChanged, this, &Tf_control::Edit2Change);
    connect(RzBitBtn1, &QPushButton::clicked, this, &Tf_control::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &Tf_control::RzBitBtn2Click);
    return tab;
}

QWidget* Tf_control::closingTab() {
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("TabSheet2"));
    Edit3 = searchEdit("Edit3", tab);
    DateEdit1 = new QDateEdit(tab);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit1->setDisplayFormat(QString::fromLatin1(platform::kDateFormat));
    DateEdit1->setCalendarPopup(true);
    DateEdit1->setMinimumWidth(170);
    RzMenuButton1 = button(QStringLiteral("Invoice"), "RzMenuButton1", tab);
    RzMenuButton3 = button(QStringLiteral("Old Zed"), "RzMenuButton3", tab);
    RzBitBtn3 = button(QStringLiteral("BI"), "RzBitBtn3", tab);
    RzBitBtn3->setMinimumWidth(72);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Search By No"), tab));
    bar->addWidget(Edit3);
    bar->addSpacing(6);
    bar->addWidget(DateEdit1);
    bar->addWidget(RzMenuButton1);
    bar->addWidget(RzMenuButton3);
    bar->addWidget(RzBitBtn3);
    bar->addStretch(1);

    // Closed bills show only their number and total, the two fields QITEMS3 labels.
    DBCtrlGrid2 = new BillPanels(*QITEMS3, {{"AUTONO", "No:"}, {"TOTAL", ""}}, tab);
    DBCtrlGrid2->setObjectName(QStringLiteral("DBCtrlGrid2"));
    DBGrid2 = new LinesGrid(*Table2, lineColumns(), true, tab);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    auto* box = new QVBoxLayout(tab);
    box->setContentsMargins(8, 8, 8, 8);
    box->addLayout(bar);
    box->addWidget(DBCtrlGrid2, 2);
    box->addWidget(DBGrid2, 3);

    connect(Edit3, &QLineEdit::textChanged, this, &Tf_control::Edit3Change);
    connect(DateEdit1, &QDateEdit::dateChanged, this, &Tf_control::DateEdit1Change);
    connect(RzMenuButton1, &QPushButton::clicked, this, &Tf_control::RzMenuButton1Click);
    connect(RzMenuButton3, &QPushButton::clicked, this, &Tf_control::RzMenuButton3Click);
    connect(RzBitBtn3, &QPushButton::clicked, this, &Tf_control::RzBitBtn3Click);
    return tab;
}

QWidget* Tf_control::auditTab() {
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("TabSheet3"));
    DBGrid3 = new LinesGrid(*qaudit,
                            {{"BARCODE", "Barcode"},
                             {"DESCR", "Description"},
                             {"QTY", "Qty"},
                             {"PACK", "Pack"},
                             {"PRICE", "Price"},
                             {"DISCOUNT", "Discount"},
                             {"VAT", "Vat"},
                             {"SITE", "Site"},
                             {"TOTAL", "Total"},
                             {"USERNAME", "User"}},
                            true, tab);
    DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
    auto* box = new QVBoxLayout(tab);
    box->setContentsMargins(8, 8, 8, 8);
    box->addWidget(DBGrid3);
    return tab;
}

int Tf_control::panelBill() const {
    // Bill IDs are read as ints, and 0 is the value callers treat as no bill.
    if (!currfac->isActive() || currfac->isEmpty()) return 0;
    return int((*currfac)[QStringLiteral("ID")].asInt());
}

void Tf_control::reopenBills() {
    try {
        // The record number is kept and restored only if it still fits. For example, row 7 in a
        // list that shrinks to 5 rows stays wherever open leaves the cursor.
        const int at = currfac->recNo();
        currfac->close();
        currfac->open();
        if (at > 0 && at <= currfac->recordCount()) currfac->setRecNo(at);
        // The panels are told to move to the dataset's current row after the reload.
        DBCtrlGrid1->followDataset();
    } catch (const std::exception& e) {
        ui::show(Outcome::failed(QStringLiteral("The bills could not be read."), e));
    }
}

// --- searches ---------------------------------------------------------------

void Tf_control::Edit1Change() {
    control::applySearch(*currfac, 1, control::billNumberSearch(Edit1->text()));
}

void Tf_control::Edit2Change() {
    control::applySearch(*currfac, 1, control::amountSearch(Edit2->text()));
}

void Tf_control::Edit3Change() {
    control::applySearch(*QITEMS3, 2, control::closedBillSearch(Edit3->text()));
}

// Closed first so the new date applies on reopen; Table2 follows through the hooks.
void Tf_control::DateEdit1Change() {
    try {
        QITEMS3->close();
        QITEMS3->setParam(QStringLiteral("MYDATE"), DateEdit1->date());
        QITEMS3->open();
    } catch (const std::exception& e) {
        ui::show(Outcome::failed(QStringLiteral("The closed sales could not be read."), e));
    }
}

// On every tab change, the closed-sales and audit data are dropped, and only the tab now shown
// reloads its own.
void Tf_control::RzPageControl1Change() {
    try {
        QITEMS3->close();
        qaudit->close();
        QWidget* tab = RzPageControl1->currentWidget();
        // Tabs are told apart by the object names that closingTab and auditTab give them.
        if (tab->objectName() == QLatin1String("TabSheet2")) {
            // The date change is silenced, so DateEdit1Change does not open QITEMS3 a second time.
            const QSignalBlocker quiet(DateEdit1);
            DateEdit1->setDate(posmodule_.today());
            QITEMS3->setParam(QStringLiteral("MYDATE"), DateEdit1->date());
            QITEMS3->open();
        } else if (tab->objectName() == QLatin1String("TabSheet3")) {
            qaudit->open();
        }
    } catch (const std::exception& e) {
        ui::show(Outcome::failed(QStringLiteral("The list could not be read."), e));
    }
}

// --- bills --------------------------------------------------------------------

void Tf_control::CloseInvoice1Click() {
    const int bill = panelBill();
    // The bill's state is changed only after control::askTwice returns true, and the list is
    // reloaded only when the update reports success.
    if (bill == 0 || !control::askTwice(control::kCloseQuestion)) return;
    if (ui::show(control::setBillState(posmodule_.pos(), bill, QStringLiteral("False")))) reopenBills();
}

void Tf_control::OpenInvoice01Click() {
    const int bill = panelBill();
    if (bill == 0 || !control::askTwice(control::kOpenQuestion)) return;
    if (ui::show(control::setBillState(posmodule_.pos(), bill, QStringLiteral("D")))) reopenBills();
}

// Needs no chosen panel: it acts on the temporary bills through forceCloseTemporary, then reloads
// the list.
void Tf_control::RzBitBtn1Click() {
    if (!control::askTwice(control::kCloseQuestion)) return;
    if (ui::show(control::forceCloseTemporary(posmodule_.pos()))) reopenBills();
}

// --- printing -----------------------------------------------------------------

void Tf_control::preview(const QString& templateFile) {
    // Without the report module nothing happens, and a failed preview is only logged with its
    // template name.
    if (!repmodule) return;
    const Outcome o = backoffice::previewTemplate(repmodule->frxReport1, templateFile, this);
    if (!o) qWarning() << templateFile << o.text();
}

void Tf_control::PrintCurrentInvoice1Click() {
    const int bill = panelBill();
    if (bill == 0 || !repmodule) return;
    // The bills are reloaded whether or not printing succeeded.
    ui::show(control::printCurrentInvoice(posmodule_, repmodule->frxReport1, bill));
    reopenBills();
}

void Tf_control::PrintCurrentZed1Click() {
    preview(QStringLiteral("zreport.fr3"));
}

void Tf_control::PrintA41Click() {
    const int bill = panelBill();
    if (bill == 0) return;
    // The module is first moved to the chosen bill; its lines are opened if needed so the A4
    // template has them.
    if (!ui::show(control::moveToBill(posmodule_, bill))) return;
    try {
        if (!posmodule_.items->isActive()) posmodule_.items->open();
    } catch (const std::exception& e) {
        ui::show(Outcome::failed(QStringLiteral("The bill's lines could not be read."), e));
        return;
    }
    preview(QStringLiteral("posinva4.fr3"));
}

void Tf_control::DetailReport1Click() {
    preview(QStringLiteral("zdetails.fr3"));
}

void Tf_control::ChefDetailReport1Click() {
    preview(QStringLiteral("chef.fr3"));
}

void Tf_control::RzMenuButton1Click() {
    preview(QStringLiteral("oldposinv.fr3"));
}

// The old Z report of the chosen date: each close of that date on its own.
void Tf_control::RzMenuButton3Click() {
    if (!repmodule) return;
    // The date is taken from DateEdit1 as shown, even if QITEMS3 has not been opened for it.
    ui::show(closeddays::previewClosesOn(posmodule_.pos(), *repmodule, DateEdit1->date(), this));
}

// --- the cube -------------------------------------------------------------------

void Tf_control::runCube(const QString& firstLine, const QString& secondLine) {
    Tf_cube cube(posmodule_, this);
    cube.Query1.setSqlLine(0, firstLine);
    cube.Query1.setSqlLine(1, secondLine);
    if (!ui::show(cube.activate())) return;
    cube.exec();
}

void Tf_control::RzBitBtn2Click() {
    // Silently does nothing for users without the right read as Reading::Exact.
    if (!users::hasRight(*posmodule_.touser, QStringLiteral("ACCREPRATIO"), users::Reading::Exact)) return;
    runCube(QStringLiteral("select  items.*,extract (hour from fidate) as My_Hour   from items "),
            QStringLiteral("  "));
}

void Tf_control::RzBitBtn3Click() {
    // Uses the Reading::YesNo result kept from the constructor, unlike RzBitBtn2Click.
    if (!canSeeZed_) return;
    ui::Question q;
    q.kind = QStringLiteral("fromto");
    const ui::Answer a = ui::dialogs().ask(q);
    if (!a.accepted) return;
    // Both dates are stored before the cube runs; the second SQL line refers to them as :fromdate
    // and :todate.
    CubeFromDate = a.extra.value(QStringLiteral("from")).toDate();
    CubeToDate = a.extra.value(QStringLiteral("to")).toDate();
    runCube(QStringLiteral("select  items3.*,extract (hour from fidate) as My_Hour   from items3 "),
            QStringLiteral("where fdate between :fromdate and :todate"));
}
