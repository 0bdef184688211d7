/*
 * Builds and runs the take-away touch sale window on top of TouchSaleWindow. The constructor takes
 * the card datasets from one factory result and adds a read-only max(clc) query. It builds the
 * panels, copies their widgets into the named members and adds the menus. Last, it installs hooks
 * through which the line arithmetic and other module windows read the session's "SP" state.
 * Showing the window reopens the card queries, sizes every panel from the window's size and
 * refreshes the tiles, the pending quantity and the totals. Each command hands the session to a
 * sale:: routine and mostly ends with backToEntry; tender and closing go through the showTender,
 * cashAndPrint and creditCardAndPrint function members, which may be empty.
 */
#include "sale/p_touchcash2.h"

#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

#include "data/dataset.h"
#include "data/linearith.h"
#include "data/moduleevents.h"
#include "data/p_posmodule.h"
#include "platform/dialogs.h"
#include "platform/report/report.h"
#include "sale/billstrip.h"
#include "sale/cardqueries.h"
#include "sale/commandcolumn.h"
#include "sale/itemcards.h"
#include "sale/itementry.h"
#include "sale/linecommands.h"
#include "sale/linelist.h"
#include "sale/quantitykeypad.h"
#include "sale/stocksearch.h"
#include "sale/touchstatusbar.h"
#include "ui/bublinkinglabel.h"
#include "ui/figurelabel.h"
#include "ui/theme.h"

using db::Value;

// Points at the most recently built window; the destructor clears it only while it still points at
// that window, so a later window that replaced it keeps its pointer.
Tf_touchcash2* f_touchcash2 = nullptr;

namespace touchcash2 {

// Passed by reference into the base and never reset in this file, so a pending quantity is not
// tied to one window's lifetime.
Money PendingQuantity;
// Passed to the base by address; FormCreate sets it back to zero each time a window is built.
Money CustomerPointBalance;

namespace {

// Colours as the settings store them: 0x00BBGGRR.
QColor tColor(int c) {
    return ui::theme::stored(c);
}

// Used by refreshCategories while the CATCOLOR setting is empty.
constexpr int kTileColour = 4539717;  // the category tiles

}  // namespace
}  // namespace touchcash2

using namespace touchcash2;

// ---------------------------------------------------------------------------
// Creation

Tf_touchcash2::Tf_touchcash2(Tposmodule& module, QWidget* parent)
    : TouchSaleWindow(module, touchcash2::PendingQuantity, &touchcash2::CustomerPointBalance,
                      sale::BillKind::TakeAway, parent) {
    setObjectName(QStringLiteral("f_touchcash2"));
    f_touchcash2 = this;

    // The destructor and done() close these same four datasets.
    const touch::CardQueries cardQueries = touch::makeCardQueries(module, this);
    categ = cardQueries.categ;
    stock = cardQueries.stock;
    locstock = cardQueries.locstock;
    loccateg = cardQueries.loccateg;

    // Reads the largest clc among items whose PRN is neither 'True' nor 'BOOK' and whose myprn is
    // set. RzDBGrid1Exit closes it after every totals run, so it does not stay open between runs.
    Query1 = new Dataset(QStringLiteral("Query1"), this);
    Query1->setConnection(&module.pos());
    Query1->setSql(
        {QStringLiteral("select max(clc) from items "),
         QStringLiteral("where PRN<>'True' AND PRN<>'BOOK'  and myprn is not null and myprn<>''")});
    Query1->setReadOnly(true);

    // Enter on an empty entry field acts as the "Cash In/Back" command.
    session.onEmptyEnter = [this] { RzBitBtn6Click(); };

    // buildLayout must run first, because buildMenus hands commands_, which buildLayout creates,
    // to popUpMenu1On.
    buildLayout();
    buildMenus();
    FormCreate();
    watchBill();

    // The line arithmetic reads the "SP" box while the screen is open.
    // The session holds the box's state (set when it is toggled).
    lineArithmeticHooks().specialPriceTicked = [this] { return session.specialPrice; };
    moduleWindowHooks().touchCashSpecialPrice = [this] { return session.specialPrice; };
}

Tf_touchcash2::~Tf_touchcash2() {
    // Both hooks capture this, so they are replaced before the window goes away. The arithmetic
    // hook gets a constant false rather than an empty function.
    lineArithmeticHooks().specialPriceTicked = [] { return false; };
    moduleWindowHooks().touchCashSpecialPrice = {};
    if (f_touchcash2 == this) f_touchcash2 = nullptr;
    // Closes every card dataset and Query1 without reporting errors.
    for (Dataset* d : {stock, categ, loccateg, locstock, Query1}) sale::closeQuietly(*d);
}

void Tf_touchcash2::FormCreate() {
    try {
        // A failure to open the settings is only logged, so the window is still built.
        if (!posmodule.CONFIGS->isActive()) posmodule.CONFIGS->open();
    } catch (const std::exception& e) {
        qDebug() << "settings:" << e.what();
    }
    // The balance lives at namespace scope, so each construction starts the customer from zero.
    touchcash2::CustomerPointBalance = Money();
}

void Tf_touchcash2::buildLayout() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 0);
    root->setSpacing(4);

    // Top strip: the open cash bills.
    useBillStrip(new touch::BillStrip(posmodule.CURRFAC, this));
    DBCtrlGrid1 = billStrip_->grid();
    DBNavigator2 = billStrip_->navigator();
    // Tapping an end of the strip scrolls the item cards to their first or last row. With no rows
    // it only returns to the entry.
    connect(billStrip_, &touch::BillStrip::cardEndTapped, this, [this](bool last) {
        if (sDBCardView1->rowCount() > 0)
            s->scrollTo(sDBCardView1->index(last ? sDBCardView1->rowCount() - 1 : 0));
        backToEntry();
    });
    root->addWidget(billStrip_);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(4);

    // Left column: entry, messages, lines, totals.
    useLineList(new touch::LineList(posmodule.items, this));
    ttttDBTableView1 = lineList_->ttttDBTableView1;
    RzBitBtn24 = lineList_->RzBitBtn24;
    footerCount = lineList_->footerCount;
    footerQty = lineList_->footerQty;
    footerTotal = lineList_->footerTotal;
    mylqty = lineList_->mylqty;
    lvat = lineList_->lvat;
    ltotal = lineList_->ltotal;
    lmyprn = lineList_->lmyprn;
    Image1 = lineList_->Image1;
    middle->addWidget(lineList_);
    // Lets eventFilter take Ctrl+V, Return and Enter from the entry field.
    e_bar->installEventFilter(this);
    connect(RzLabel2, &touch::VerticalLabel::clicked, this, &Tf_touchcash2::RzLabel2Click);
    connect(RzBitBtn24, &QPushButton::clicked, this, &Tf_touchcash2::RzBitBtn24Click);

    // Quantity keypad and gram keys.
    auto* pad = new touch::QuantityKeypad(this);
    keypad = pad;
    RzBitBtn22 = pad->ten;
    RzBitBtn16 = pad->deleteLine;
    auto* grams = new touch::GramKeys(this);
    RzPanel10 = grams;
    // keypad and RzPanel10 keep these panels as QFrame pointers, which layoutForSize casts back to
    // their real types.
    useKeys(pad, grams);
    connect(RzBitBtn16, &QPushButton::clicked, this, &Tf_touchcash2::RzBitBtn16Click);
    middle->addWidget(keypad);
    middle->addWidget(RzPanel10);

    // Centre: item cards.
    useCards(new touch::ItemCards(stock, this));
    s = cards_->view();
    sDBCardView1 = cards_->model();
    DBNavigator1 = cards_->navigator();
    // Stretch 1 gives the cards all the width the fixed-width columns leave.
    middle->addWidget(cards_, 1);

    // Right column: the commands.
    commands_ = new touch::CommandColumn(this);
    btnexit = commands_->add("btnexit", QStringLiteral("Dine In /\nTake Away"));
    RzBitBtn8 = commands_->add("RzBitBtn8", QStringLiteral("Void"));
    RzBitBtn3 = commands_->add("RzBitBtn3", QStringLiteral("Discount"));
    RzBitBtn4 = commands_->add("RzBitBtn4", QStringLiteral("Contact Info"));
    RzBitBtn29 = commands_->add("RzBitBtn29", QStringLiteral("Sales Man"));
    btnclose1 = commands_->add("btnclose1", QStringLiteral("Cash && Print"));
    // Hidden, but still reached through RzBitBtn6Click after a tender that ends with OK.
    btnclose1->hide();
    RzBitBtn6 = commands_->add("RzBitBtn6", QStringLiteral("Cash\nIn/Back"), 5);
    rzcedit = commands_->add("rzcedit", QStringLiteral("Credit Card\n&& Print"));
    btnprint = commands_->add("btnprint", QStringLiteral("Print"));
    RzBitBtn28 = commands_->add("RzBitBtn28", QStringLiteral("Printer\nOn /Off"));
    RzBitBtn1 = commands_->add("RzBitBtn1", QStringLiteral("New"));
    connectCommands();
    middle->addWidget(commands_);
    root->addLayout(middle, 1);

    // Bottom strip: category tiles.
    useTiles(new touch::CategoryTiles(categ, this));
    DBCtrlGrid2 = tiles_;
    categoryTiles = tiles_->group();
    root->addWidget(DBCtrlGrid2);

    statusBar_ = new touch::TouchStatusBar(this);
    StatusBar1 = statusBar_;
    sbClock = statusBar_->sbClock;
    sbUser = statusBar_->sbUser;
    us = statusBar_->us;
    sbSalesMan = statusBar_->sbSalesMan;
    root->addWidget(StatusBar1);
}

void Tf_touchcash2::connectCommands() {
    // Pairs each command button with its slot, and the loop connects each clicked signal. It must
    // run after buildLayout has created every button, and a new command needs an entry here as
    // well as an add above.
    const std::pair<QPushButton*, void (Tf_touchcash2::*)()> commands[] = {
        {btnexit, &Tf_touchcash2::btnexitClick},       {RzBitBtn8, &Tf_touchcash2::RzBitBtn8Click},
        {RzBitBtn3, &Tf_touchcash2::RzBitBtn3Click},   {RzBitBtn4, &Tf_touchcash2::RzBitBtn4Click},
        {RzBitBtn29, &Tf_touchcash2::RzBitBtn29Click}, {btnclose1, &Tf_touchcash2::btnclose1Click},
        {RzBitBtn6, &Tf_touchcash2::RzBitBtn6Click},   {rzcedit, &Tf_touchcash2::rzceditClick},
        {btnprint, &Tf_touchcash2::btnprintClick},     {RzBitBtn28, &Tf_touchcash2::RzBitBtn28Click},
        {RzBitBtn1, &Tf_touchcash2::RzBitBtn1Click}};
    for (const auto& [button, slot] : commands) connect(button, &QPushButton::clicked, this, slot);
}

void Tf_touchcash2::buildMenus() {
    PopupMenu1 = newMenu("PopupMenu1");
    addMenuAction(PopupMenu1, OpenInvoiceAfterPrint1, "OpenInvoiceAfterPrint1",
                  QStringLiteral("Open Invoice After Print"), {},
                  &Tf_touchcash2::OpenInvoiceAfterPrint1Click);
    addMenuAction(PopupMenu1, N1, "N1", QStringLiteral("Items List"), QKeySequence(Qt::Key_F2),
                  &Tf_touchcash2::N1Click);
    addMenuAction(PopupMenu1, N01, "N01", QStringLiteral("Void Current Item"), QKeySequence(Qt::Key_F9),
                  &Tf_touchcash2::N01Click);
    addMenuAction(PopupMenu1, ExcludeVat1, "ExcludeVat1", QStringLiteral("Exclude Vat"),
                  QKeySequence(Qt::CTRL | Qt::Key_V), &Tf_touchcash2::ExcludeVat1Click);
    addMenuAction(PopupMenu1, Barcodeslist1, "Barcodeslist1", QStringLiteral("Barcodes list"),
                  QKeySequence(Qt::Key_F1), &Tf_touchcash2::Barcodeslist1Click);
    addMenuAction(PopupMenu1, DeleteTheLasttransaction2, "DeleteTheLasttransaction2",
                  QStringLiteral("Delete The Last transaction"), QKeySequence(Qt::Key_F6),
                  &Tf_touchcash2::DeleteTheLasttransaction2Click);
    addMenuAction(PopupMenu1, OpenDrawer2, "OpenDrawer2", QStringLiteral("Open Drawer"),
                  QKeySequence(Qt::Key_F3), &Tf_touchcash2::OpenDrawer2Click);
    // Popup menu 1 opens on the window, the command column and tttt.
    popUpMenu1On({this, commands_, tttt});

    PopupMenu2 = newMenu("PopupMenu2");
    addMenuAction(PopupMenu2, Design1, "Design1", QStringLiteral("Design"), {}, &Tf_touchcash2::Design1Click);
    addMenuAction(PopupMenu2, ShowBarcode1, "ShowBarcode1", QStringLiteral("Show Barcode"), {},
                  &Tf_touchcash2::ShowBarcode1Click);
}

// ---------------------------------------------------------------------------
// Showing and closing

void Tf_touchcash2::openCardQueries() {
    touch::reopenCardQueries({categ, stock, locstock, loccateg}, QStringLiteral("touch cash"));
}

void Tf_touchcash2::FormShow() {
    if (session.bill().exists()) showMessage(session.bill().tableNo(), 0x00FF00, false);
    openCardQueries();
    layoutForSize();
    const int rows = posmodule.settingInt(QStringLiteral("CATCOL"));
    // With CATCOL above 2, each tile row gets 50 pixels, so 3 rows give 150. Otherwise
    // layoutForSize sets the height from the scale.
    if (rows > 2) DBCtrlGrid2->setFixedHeight(rows * 50);
    refreshCategories();
    // The gram keys show unless GRAMME is exactly 1.
    RzPanel10->setVisible(posmodule.settingInt(QStringLiteral("GRAMME")) != 1);
    const QString logo = report::locateReportFile(QStringLiteral("POS.jpg"));
    // The logo is only replaced when POS.jpg is found.
    if (!logo.isEmpty()) Image1->setPixmap(QPixmap(logo));
    lmyprn->setText(posmodule.setting(QStringLiteral("MYPRN")));
    sbUser->setText(posmodule.CurrentUserName);
    showPending();
    // Runs the totals, closes Query1 and returns to the entry before the final refresh.
    RzDBGrid1Exit();
    refreshNow();
}

void Tf_touchcash2::layoutForSize() {
    // Returns at once until the line column exists.
    if (!lineList_) return;
    // Designed for 1280 x 719; larger screens get larger keys and text.
    const double k = std::clamp(std::min(width() / 1280.0, height() / 719.0), 1.0, 1.6);
    const int leftWidth = qRound(width() / 4.0);
    // Panels are rescaled only when the scale or the quarter width changed, so repeated resizes at
    // one size only redo the card columns and tiles.
    if (!qFuzzyCompare(k, scale_) || leftWidth != lineList_->width()) {
        scale_ = k;
        // The left column is a quarter of the window; the cards share the rest.
        lineList_->setFixedWidth(leftWidth);
        // The second argument is true from 300 pixels up, for example 320 at 1280 wide.
        lineList_->applyScale(k, leftWidth >= 300);
        billStrip_->applyScale(k);
        commands_->applyScale(k);
        static_cast<touch::QuantityKeypad*>(keypad)->applyScale(k);
        static_cast<touch::GramKeys*>(RzPanel10)->applyScale(k);
        cards_->applyScale(k);
        statusBar_->applyScale(k);
        // With CATCOL of 2 or less, the tile strip is 126 pixels scaled, for example 189 at k =
        // 1.5. Larger CATCOL values keep the height FormShow set.
        if (posmodule.settingInt(QStringLiteral("CATCOL")) <= 2) DBCtrlGrid2->setFixedHeight(qRound(126 * k));
    }
    // Cards: as many columns as fit, at least three, about 4:3.
    const int avail = width() - leftWidth - keypad->width() -
                      (RzPanel10->isVisible() ? RzPanel10->width() : 0) - commands_->width() - 32;
    cards_->setCardColumns(avail, k);
    refreshCategories();
}

void Tf_touchcash2::done(int r) {
    // FormCloseQuery: the card queries close; closing is always allowed.
    touch::closeCardQueries({categ, stock, locstock, loccateg});
    QDialog::done(r);
}

// ---------------------------------------------------------------------------
// Showing the bill

void Tf_touchcash2::showBill() {
    // The figures keep their defaults when no bill is read. With no bill, the second currency
    // stays zero and the sales person empty.
    touch::BillFigures figures;
    Money second;
    QString salesMan, name;
    try {
        if (const auto bill = readBill(figures, name)) {
            second = bill->totalInSecondCurrency();
            salesMan = bill->extraNote();
        }
        // Units are the summed quantity of all lines in the module's items dataset, counted even
        // when no bill was read.
        figures.units = sale::sumLines(sale::readTouchLines(*posmodule.items)).allQty;
    } catch (const std::exception& e) {
        // A std::exception is only logged, and whatever was read before it is still shown.
        qWarning() << "bill display:" << e.what();
    }
    showFigures(figures, name);
    statusBar_->showSecondCurrency(second);
    sbSalesMan->setText(salesMan);
}

void Tf_touchcash2::refreshCategories() {
    // Defaults are the built-in tile colour with the theme's base colour for the text.
    QColor back = tColor(kTileColour), ink = ui::theme::kBase;
    try {
        // A non-empty setting is read as money and rounded to an int colour value. A throw keeps
        // whichever colours were already set.
        if (!posmodule.setting(QStringLiteral("CATCOLOR")).isEmpty())
            back = tColor(int(posmodule.settingMoney(QStringLiteral("CATCOLOR")).roundToInt()));
        if (!posmodule.setting(QStringLiteral("CATFONTCOLOR")).isEmpty())
            ink = tColor(int(posmodule.settingMoney(QStringLiteral("CATFONTCOLOR")).roundToInt()));
    } catch (const std::exception& e) {
        qWarning() << "category colours:" << e.what();
    }
    // The scale falls back to 1.0 while scale_ is not yet positive.
    tiles_->refresh(posmodule.settingInt(QStringLiteral("CATCOL")), back, ink, scale_ > 0 ? scale_ : 1.0);
}

void Tf_touchcash2::setPanelsEnabled(bool on) {
    // Null panels are skipped.
    for (QWidget* w : std::initializer_list<QWidget*>{keypad, s, RzPanel10, commands_})
        if (w) w->setEnabled(on);
}

// ---------------------------------------------------------------------------
// The totals and the entry

void Tf_touchcash2::RzDBGrid1Exit() {
    session.totals();
    // Query1 is closed after each totals run.
    sale::closeQuietly(*Query1);
    backToEntry();
}

void Tf_touchcash2::e_barEnter() {
    setPanelsEnabled(true);
}

bool Tf_touchcash2::eventFilter(QObject* watched, QEvent* e) {
    if (watched == e_bar) {
        if (e->type() == QEvent::FocusIn) e_barEnter();
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->matches(QKeySequence::Paste)) {
                // Ctrl+V is "Exclude Vat" here, not paste.
                if (e->type() == QEvent::ShortcutOverride) {
                    e->ignore();
                    return true;
                }
                // A key press that still arrives runs Exclude Vat directly, so the field never
                // pastes.
                ExcludeVat1Click();
                return true;
            }
            // Return and Enter go to e_barKeyDown and are consumed here.
            if (e->type() == QEvent::KeyPress && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
                e_barKeyDown();
                return true;
            }
        }
    }
    // Every other event, and every other watched object, goes to the base filter.
    return TouchSaleWindow::eventFilter(watched, e);
}

void Tf_touchcash2::sDBCardView1CellClick(const QModelIndex& card) {
    tapCard(card);
}

void Tf_touchcash2::DBCtrlGrid1Click(int bill) {
    chooseBill(bill);
}

void Tf_touchcash2::DBCtrlGrid2Click(int category) {
    tapCategory(category);
}

// ---------------------------------------------------------------------------
// Commands

void Tf_touchcash2::btnexitClick() {
    // A non-empty result is shown in red.
    const QString table = sale::dineInTakeAway(session);
    if (!table.isEmpty()) showMessage(table, sale::kRed, true);
    backToEntry();
}

void Tf_touchcash2::RzBitBtn8Click() {
    sale::voidLine(session);
    backToEntry();
}

void Tf_touchcash2::RzBitBtn3Click() {
    sale::discountAll(session);
    backToEntry();
}

void Tf_touchcash2::RzBitBtn4Click() {
    sale::contactInfo(session);
    refreshNow();  // cashed points change the lines even when no customer is chosen
    backToEntry();
}

void Tf_touchcash2::RzBitBtn29Click() {
    sale::salesMan(session);
    refreshNow();
}

void Tf_touchcash2::btnclose1Click() {
    // With no cashAndPrint set, the command reports itself as not available; both paths end at the
    // entry.
    if (cashAndPrint)
        cashAndPrint(*this);
    else
        sale::notAvailable(QStringLiteral("Cash && Print"));
    backToEntry();
}

void Tf_touchcash2::RzBitBtn6Click() {
    // Only the Tender outcome goes on to the tender dialog; the other outcomes return here.
    switch (sale::cashInBack(session)) {
        case sale::CashInBack::SalesManMissing:
        case sale::CashInBack::NotSaved:
            backToEntry();
            return;
        case sale::CashInBack::CloseScreen:
            accept();
            return;
        case sale::CashInBack::Tender:
            break;
    }
    if (!showTender) {
        sale::notAvailable(QStringLiteral("Cash In/Back"));
        backToEntry();
        return;
    }
    // Keys, cards, commands and the entry field are disabled while the tender dialog runs, so they
    // cannot be tapped meanwhile.
    setPanelsEnabled(false);
    e_bar->setEnabled(false);
    showMessage(QString(), sale::kLabelColour, false);
    bool ok = false;
    try {
        ok = showTender(*this);
        // On OK, closing continues through the hidden "Cash && Print" handler.
        if (ok) btnclose1Click();
    } catch (const std::exception& e) {
        qWarning() << "tender:" << e.what();
    }
    // Whether the tender succeeded, was cancelled or threw, SP is unticked and the panels and
    // entry field are enabled again.
    cbsp->setChecked(false);
    setPanelsEnabled(true);
    e_bar->setEnabled(true);
    backToEntry();
}

void Tf_touchcash2::rzceditClick() {
    if (creditCardAndPrint)
        creditCardAndPrint(*this);
    else
        sale::notAvailable(QStringLiteral("Credit Card && Print"));
    backToEntry();
}

void Tf_touchcash2::btnprintClick() {
    sale::notAvailable(QStringLiteral("Print"));
    backToEntry();
}

void Tf_touchcash2::RzBitBtn28Click() {
    // The label shows the text switchPrinter returns.
    lmyprn->setText(sale::switchPrinter(posmodule));
    backToEntry();
}

void Tf_touchcash2::RzBitBtn1Click() {
    sale::newBill(session);
    refreshNow();
    backToEntry();
}

void Tf_touchcash2::RzBitBtn24Click() {
    sale::percentDiscount(session);
    backToEntry();
}

void Tf_touchcash2::RzLabel2Click() {
    sale::freeByPoint(session);
}

void Tf_touchcash2::RzBitBtn16Click() {
    deleteCurrentLine();
}

void Tf_touchcash2::OpenInvoiceAfterPrint1Click() {
    openInvoiceAfterPrint();
}

void Tf_touchcash2::N1Click() {
    // Not offered where the settings' MOB is 2.
    if (posmodule.settingInt(QStringLiteral("MOB")) != 2)
        enterFromStockList();
    else
        backToEntry();
}

void Tf_touchcash2::N01Click() {
    sale::voidLine(session);
    backToEntry();
}

void Tf_touchcash2::ExcludeVat1Click() {
    sale::excludeVat(session);
    backToEntry();
}

void Tf_touchcash2::Barcodeslist1Click() {
    enterFromBarcodeList();
}

void Tf_touchcash2::DeleteTheLasttransaction2Click() {
    // Returns to the entry only when the deletion reports success.
    if (sale::deleteLastTransaction(session)) backToEntry();
}

void Tf_touchcash2::OpenDrawer2Click() {
    openDrawer();
}

void Tf_touchcash2::Design1Click() {
    designCard();
}
