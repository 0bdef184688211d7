/*
 * Builds the multi-price touch sale window on TouchSaleWindow, with no customer point balance. It
 * gets its card datasets from makeMultiPriceCards, sets the session's entry, command and totals
 * options, and takes the price level from the Cbprice combo box. Category tiles take their
 * captions from a map rebuilt whenever loccateg opens, and their colours from each categ row.
 * Commands run along a horizontal bar at the bottom. Showing the window opens the multi-price
 * cards and resets the price level to 1. For users allowed to design, it restores the saved card
 * grid layout, which done() saves again. Command handlers pass the session to sale:: routines and
 * return to the entry.
 */
#include "sale/p_touchcash3.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

#include "data/dataset.h"
#include "data/p_posmodule.h"
#include "platform/dialogs.h"
#include "platform/report/report.h"
#include "platform/translator.h"
#include "platform/windowtexts.h"
#include "sale/billstrip.h"
#include "sale/commandcolumn.h"
#include "sale/itemcards.h"
#include "sale/itementry.h"
#include "sale/linecommands.h"
#include "sale/linelist.h"
#include "sale/multiprice.h"
#include "sale/quantitykeypad.h"
#include "sale/stocksearch.h"
#include "ui/bublinkinglabel.h"
#include "ui/figurelabel.h"
#include "ui/theme.h"

// Points at the most recently built window; the destructor clears it only while it still points at
// that window.
Tf_touchcash3* f_touchcash3 = nullptr;

namespace touchcash3 {

// Shared by reference with the base and separate from touchcash2's pending quantity.
Money PendingQuantity;

namespace {

// Colours as the settings store them: 0x00BBGGRR.
QColor tColor(int c) {
    return ui::theme::stored(c);
}

// Used for tiles whose mycolor is null or 0, and as the tiles' base colour.
constexpr int kCardColour = 16770764;  // a category without a colour of its own

}  // namespace
}  // namespace touchcash3

namespace {
// The discount column's caption, in the language chosen.
const QString kDiscountCaption = platform::windowText("Dics%");
}  // namespace

// ---------------------------------------------------------------------------
// Creation

Tf_touchcash3::Tf_touchcash3(Tposmodule& module, QWidget* parent)
    // The screen keeps no customer point balance.
    : TouchSaleWindow(module, touchcash3::PendingQuantity, nullptr, sale::BillKind::MultiPrice, parent) {
    setObjectName(QStringLiteral("f_touchcash3"));
    f_touchcash3 = this;

    // Kept in cards so the destructor and done() close the same set.
    cards = sale::makeMultiPriceCards(module, this);
    categ = cards.categ;
    stock = cards.stock;
    locstock = cards.locstock;
    loccateg = cards.loccateg;

    session.entry = sale::EntryOptions::multiPrice();
    session.commands = sale::CommandOptions::multiPrice();
    session.totalsOptions.pointsAndQuantity = false;
    // Reads Cbprice each time the session asks. Until buildLayout creates the combo box, an empty
    // string goes to priceLevelOf.
    session.priceLevel = [this] { return sale::priceLevelOf(Cbprice ? Cbprice->currentText() : QString()); };
    // Enter on an empty field opens no payment here.
    session.onEmptyEnter = [] {};

    buildLayout();
    buildMenus();
    watchBill();
    // Each time loccateg opens, the caption map is rebuilt and the tiles are redrawn with it.
    connect(loccateg, &Dataset::opened, this, [this] {
        categoryCaptions_ = sale::categoryCaptions(*loccateg);
        refreshCategories();
    });
    platform::translator().add(this);
}

Tf_touchcash3::~Tf_touchcash3() {
    if (f_touchcash3 == this) f_touchcash3 = nullptr;
    sale::closeMultiPriceCards(cards);
}

void Tf_touchcash3::buildLayout() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(4);

    // Top strip: the open bills.
    useBillStrip(new touch::BillStrip(posmodule.CURRFAC, this));
    DBCtrlGrid1 = billStrip_->grid();
    // The navigator is hidden; the strip still shows the bills.
    billStrip_->navigator()->hide();
    root->addWidget(billStrip_);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(4);

    // Left column: the entry with the pending quantity and the price level,
    // the message, the lines, the bill.
    touch::LineListOptions lines;
    lines.description = QStringLiteral("DESCR");
    lines.holdCaption = QStringLiteral("Bouking");
    lines.units = false;
    lines.printer = false;
    lines.logoBesideEntry = true;
    lines.vatCaption = QStringLiteral("Vat ");
    lines.totalCaption = QStringLiteral("Net : ");
    lines.discountCaption = kDiscountCaption;
    // The options are passed at construction, so they are filled in first.
    useLineList(new touch::LineList(posmodule.items, this, lines));
    lvat = lineList_->lvat;
    ltotal = lineList_->ltotal;
    Image1 = lineList_->Image1;
    // SP and the line column's % key are not offered here.
    cbsp->hide();
    lineList_->RzBitBtn24->hide();
    Cbprice = new QComboBox(lineList_);
    Cbprice->setObjectName(QStringLiteral("Cbprice"));
    // Editable, so a level can be typed as well as picked; priceLevelOf receives the raw text.
    Cbprice->setEditable(true);
    Cbprice->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    Cbprice->setToolTip(QStringLiteral("Price Category"));
    // Takes focus only on a click, never through Tab.
    Cbprice->setFocusPolicy(Qt::ClickFocus);
    // Placed in the entry row when the list's first layout item is a box layout. Otherwise it
    // stays a child of lineList_ without a layout.
    if (auto* entryRow = qobject_cast<QBoxLayout*>(lineList_->layout()->itemAt(0)->layout()))
        entryRow->addWidget(Cbprice);
    // A level change only returns to the entry; the session reads the text through priceLevel.
    connect(Cbprice, &QComboBox::currentTextChanged, this, &Tf_touchcash3::CbpriceChange);
    e_bar->installEventFilter(this);
    middle->addWidget(lineList_);
    connect(RzLabel2, &touch::VerticalLabel::clicked, this, &Tf_touchcash3::RzLabel2Click);

    // The keys: "1" to "9", the quantity keypad and the delete key, with the
    // gram keys beside them (one column would make keys too small to tap).
    keypad_ = new touch::QuantityKeypad(this);
    RzBitBtn16 = keypad_->deleteLine;
    grams_ =
        new touch::GramKeys(this, {QStringLiteral("100 g"), QStringLiteral("200 g"), QStringLiteral("300 g"),
                                   QStringLiteral("400 g"), QStringLiteral("500 g")});
    useKeys(keypad_, grams_);
    connect(RzBitBtn16, &QPushButton::clicked, this, &Tf_touchcash3::RzBitBtn16Click);
    middle->addWidget(keypad_);
    middle->addWidget(grams_);

    // Centre: the item cards, with the item's VAT beside the price.
    useCards(new touch::ItemCards(stock, this));
    // The cards show the VAT field as their second value.
    cards_->model()->setSecondColumn(QStringLiteral("VAT"));
    cards_->navigator()->hide();
    cxGrid1 = cards_->view();
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1DBCardView1 = cards_->model();
    cxGrid1DBCardView1->setObjectName(QStringLiteral("cxGrid1DBCardView1"));
    middle->addWidget(cards_, 1);
    root->addLayout(middle, 1);

    // Bottom strip: the category cards, in their items' colour.
    useTiles(new touch::CategoryTiles(categ, this));
    cxGrid2 = tiles_;
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    // Looks up the row's category in categoryCaptions_. It falls back to the raw category when
    // there is no entry, for example before loccateg has opened.
    tiles_->caption = [this](int row) {
        const QString category =
            categ->valueAt(row, categ->fieldByName(QStringLiteral("category")).index()).toString();
        return categoryCaptions_.value(category, category);
    };
    tiles_->colour = [this](int row) -> std::optional<QColor> {
        const db::Value c = categ->valueAt(row, categ->fieldByName(QStringLiteral("mycolor")).index());
        // A null or 0 mycolor falls back to kCardColour.
        const int colour = c.isNull() || c.toInt() == 0 ? touchcash3::kCardColour : int(c.toInt());
        return touchcash3::tColor(colour);
    };
    root->addWidget(cxGrid2);

    // Bottom bar: the commands.
    bar_ = new touch::CommandColumn(this, Qt::Horizontal);
    RzPanel1 = bar_;
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzBitBtn3 = bar_->add("RzBitBtn3", QStringLiteral("Discount"));
    RzBitBtn4 = bar_->add("RzBitBtn4", QStringLiteral("Info :Tel ,Name"));
    RzBitBtn6 = bar_->add("RzBitBtn6", QStringLiteral("Cash In"));
    btnexit = bar_->add("btnexit", QStringLiteral("Exit"), 4);
    btnprint = bar_->add("btnprint", QStringLiteral("Print"));
    rzcedit = bar_->add("rzcedit", QStringLiteral("Credit Card && Print"), 3);
    btnclose1 = bar_->add("btnclose1", QStringLiteral("Cash && Print"), 3);
    RzBitBtn1 = bar_->add("RzBitBtn1", QStringLiteral("New"));
    const std::pair<QPushButton*, void (Tf_touchcash3::*)()> commands[] = {
        {RzBitBtn3, &Tf_touchcash3::RzBitBtn3Click}, {RzBitBtn4, &Tf_touchcash3::RzBitBtn4Click},
        {RzBitBtn6, &Tf_touchcash3::RzBitBtn6Click}, {btnexit, &Tf_touchcash3::btnexitClick},
        {rzcedit, &Tf_touchcash3::rzceditClick},     {btnclose1, &Tf_touchcash3::btnclose1Click},
        {RzBitBtn1, &Tf_touchcash3::RzBitBtn1Click}};
    for (const auto& [button, slot] : commands) connect(button, &QPushButton::clicked, this, slot);
    root->addWidget(RzPanel1);
}

void Tf_touchcash3::buildMenus() {
    PopupMenu1 = newMenu("PopupMenu1");
    addMenuAction(PopupMenu1, OpenInvoiceAfterPrint1, "OpenInvoiceAfterPrint1",
                  QStringLiteral("Open Invoice After Print"), {},
                  &Tf_touchcash3::OpenInvoiceAfterPrint1Click);
    addMenuAction(PopupMenu1, N1, "N1", QStringLiteral("Items List"), QKeySequence(Qt::Key_F2),
                  &Tf_touchcash3::N1Click);
    // Popup menu 1 opens on the window, the command bar and the entry field; Open Drawer sits in
    // menu 2 here.
    popUpMenu1On({this, RzPanel1, e_bar});

    PopupMenu2 = newMenu("PopupMenu2");
    addMenuAction(PopupMenu2, Design1, "Design1", QStringLiteral("Design"), {}, &Tf_touchcash3::Design1Click);
    addMenuAction(PopupMenu2, OpenDrawer1, "OpenDrawer1", QStringLiteral("Open Drawer"),
                  QKeySequence(Qt::Key_F3), &Tf_touchcash3::OpenDrawer1Click);
    addMenuAction(PopupMenu2, ShowBarcode1, "ShowBarcode1", QStringLiteral("Show Barcode"), {},
                  &Tf_touchcash3::ShowBarcode1Click);
}

// ---------------------------------------------------------------------------
// Showing and closing

void Tf_touchcash3::FormShow() {
    // Every showing starts at the first price level.
    Cbprice->setCurrentText(QStringLiteral("1"));
    const Outcome opened = sale::openMultiPriceCards(posmodule, cards);
    // A failed open is logged and shown in red, and the rest of the showing still runs.
    if (!opened) {
        // The till still sells by code and barcode without its cards.
        qWarning() << "multi-price cards:" << opened.text();
        showMessage(QStringLiteral("No item cards: %1").arg(opened.error()), sale::kRed, false);
    }
    // Only a user allowed to design gets the stored card layout; storeOn_ also decides whether
    // done() saves it.
    storeOn_ = userMayDesign("multi-price");
    if (storeOn_) {
        toushview.add(cxGrid1);
        toushview.add(cxGrid2);
        toushview.restore();
    }
    const QString logo = report::locateReportFile(QStringLiteral("POS.jpg"));
    if (!logo.isEmpty()) Image1->setPixmap(QPixmap(logo));
    layoutForSize();
    refreshCategories();
    showPending();
    RzDBGrid1Exit();
    refreshNow();
}

void Tf_touchcash3::layoutForSize() {
    if (!lineList_) return;
    // Designed for 1280 x 719; larger screens get larger keys and text.
    const double k = std::clamp(std::min(width() / 1280.0, height() / 719.0), 1.0, 1.6);
    // The left column is at least 334 pixels scaled. At 1280 x 719, k = 1 gives max(334, 320) =
    // 334; at 1920 x 1080, k = 1.5 gives max(501, 480) = 501.
    const int leftWidth = std::max(qRound(334 * k), qRound(width() / 4.0));
    if (!qFuzzyCompare(k, scale_) || leftWidth != lineList_->width()) {
        scale_ = k;
        lineList_->setFixedWidth(leftWidth);
        lineList_->applyScale(k, leftWidth >= 300);
        billStrip_->applyScale(k);
        bar_->applyScale(k);
        keypad_->applyScale(k);
        grams_->applyScale(k);
        cards_->applyScale(k);
        Cbprice->setFont(ui::theme::font(qRound(20 * k), true));
        Cbprice->setFixedWidth(qRound(64 * k));
        // Levels big enough to pick with a finger.
        ui::theme::setTouchSizes(Cbprice, k);
        // The tiles are one row of 93 pixels scaled, for example 140 at k = 1.5.
        cxGrid2->setFixedHeight(qRound(93 * k));
    }
    // The cards get the width left after the left column, the keypad, the gram keys and a fixed
    // 28.
    const int avail = width() - leftWidth - keypad_->width() - grams_->width() - 28;
    cards_->setCardColumns(avail, k);
    refreshCategories();
}

void Tf_touchcash3::done(int r) {
    // FormCloseQuery: the card layout is kept, the card queries close;
    // closing is always allowed.
    if (storeOn_) toushview.save();
    sale::closeMultiPriceCards(cards);
    QDialog::done(r);
}

bool Tf_touchcash3::eventFilter(QObject* watched, QEvent* e) {
    if (watched == e_bar && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // A minus quantity is checked before every key takes effect.
        if (!sale::minusQuantityAllowed(session, e_bar->text())) {
            e_bar->clear();
            e_bar->setFocus();
            return true;
        }
        // Return and Enter reach e_barKeyDown only after the check has passed.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            e_barKeyDown();
            return true;
        }
    }
    return TouchSaleWindow::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------
// The categories

void Tf_touchcash3::refreshCategories() {
    // Always one row of tiles, in kCardColour with the theme's ink; per-row colours come from the
    // colour callback.
    tiles_->refresh(1, touchcash3::tColor(touchcash3::kCardColour), ui::theme::kInk,
                    scale_ > 0 ? scale_ : 1.0);
}

// ---------------------------------------------------------------------------
// The totals, the entry and the cards

void Tf_touchcash3::RzDBGrid1Exit() {
    // Runs only the totals; unlike the take-away window, it neither closes a query nor returns to
    // the entry.
    session.totals();
}

void Tf_touchcash3::cxGrid1DBCardView1CellClick(const QModelIndex& card) {
    tapCard(card);
}

void Tf_touchcash3::DBCtrlGrid1Click(int bill) {
    chooseBill(bill);
}

void Tf_touchcash3::cxGridDBCardView1Click(int category) {
    tapCategory(category);
}

void Tf_touchcash3::CbpriceChange() {
    backToEntry();
}

// ---------------------------------------------------------------------------
// Commands

void Tf_touchcash3::RzBitBtn3Click() {
    sale::discountAll(session);
    backToEntry();
}

void Tf_touchcash3::RzBitBtn4Click() {
    sale::deliveryCustomer(session);
    refreshNow();
    backToEntry();
}

void Tf_touchcash3::RzBitBtn6Click() {
    sale::showChange(session);
    refreshNow();
    backToEntry();
}

void Tf_touchcash3::btnexitClick() {
    // Closes the window only when the session may be left; otherwise it goes back to the entry.
    if (sale::mayLeaveMultiPrice(session))
        accept();
    else
        backToEntry();
}

void Tf_touchcash3::btnclose1Click() {
    // Refreshes after the closing attempt, even when the command is not available.
    if (cashAndPrint)
        cashAndPrint(*this);
    else
        sale::notAvailable(QStringLiteral("Cash && Print"));
    refreshNow();
    backToEntry();
}

void Tf_touchcash3::rzceditClick() {
    if (creditCardAndPrint)
        creditCardAndPrint(*this);
    else
        sale::notAvailable(QStringLiteral("Credit Card && Print"));
    refreshNow();
    backToEntry();
}

void Tf_touchcash3::RzBitBtn1Click() {
    sale::newDeliveryBill(session);
    // The totals run for the new bill before the refresh.
    RzDBGrid1Exit();
    refreshNow();
    backToEntry();
}

void Tf_touchcash3::RzLabel2Click() {
    sale::toggleBooking(session);
}

void Tf_touchcash3::RzBitBtn16Click() {
    deleteCurrentLine();
}

void Tf_touchcash3::OpenInvoiceAfterPrint1Click() {
    openInvoiceAfterPrint();
    // Unlike the take-away window, this returns to the entry afterwards.
    backToEntry();
}

void Tf_touchcash3::N1Click() {
    enterFromStockList();
}

void Tf_touchcash3::Design1Click() {
    // The cards here come from the local item list ("stock.db"): they are
    // not re-read after a design.
    designCard(false);
}

void Tf_touchcash3::OpenDrawer1Click() {
    openDrawer();
}
