/*
 * Builds the "Cash Invoice" item menu on TouchSaleWindow. The constructor takes the four card
 * queries and the item-menu rules for the shared session, then builds the panels and wires the
 * menus. Each showing reopens the queries, restores the card layout for a user who may design,
 * scales the panels and redraws the tiles. done saves that layout and closes the queries again,
 * whichever way the window closes. Most commands pass the session to the sale line commands, so
 * the bill they change is the one the session holds.
 */
#include "sale/p_touchcash.h"

#include <QCheckBox>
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
#include "sale/cardqueries.h"
#include "sale/commandcolumn.h"
#include "sale/itemcards.h"
#include "sale/itementry.h"
#include "sale/linecommands.h"
#include "sale/linelist.h"
#include "sale/quantitykeypad.h"
#include "sale/stocksearch.h"
#include "ui/bublinkinglabel.h"
#include "ui/figurelabel.h"
#include "ui/theme.h"
#include "ui/windowguard.h"

Tf_touchcash* f_touchcash = nullptr;

namespace touchcash {

Money PendingQuantity;

namespace {

// Colours as the settings store them: 0x00BBGGRR.
QColor tColor(int c) {
    return ui::theme::stored(c);
}

// It goes through tColor in refreshCategories, so it is in the settings' 0x00BBGGRR order.
constexpr int kTileColour = 15791348;  // the category tiles, in black bold

}  // namespace
}  // namespace touchcash

// ---------------------------------------------------------------------------
// Creation

Tf_touchcash::Tf_touchcash(Tposmodule& module, QWidget* parent)
    // The item menu holds no customer point balance.
    : TouchSaleWindow(module, touchcash::PendingQuantity, nullptr, sale::BillKind::Cash, parent) {
    setObjectName(QStringLiteral("f_touchcash"));
    setFocusPolicy(Qt::StrongFocus);
    // This is set every time, so a later window takes f_touchcash over; the destructor clears it
    // only while it still points here.
    f_touchcash = this;

    // The four queries stay as separate members because the destructor, FormShow and done pass
    // them on together.
    const touch::CardQueries cardQueries = touch::makeCardQueries(module, this);
    categ = cardQueries.categ;
    stock = cardQueries.stock;
    locstock = cardQueries.locstock;
    loccateg = cardQueries.loccateg;

    // These are the item-menu variants of the entry and command rules; the totals leave out points
    // and quantity, as the base gets no point balance.
    session.entry = sale::EntryOptions::itemMenu();
    session.commands = sale::CommandOptions::itemMenu();
    session.totalsOptions.pointsAndQuantity = false;
    // An empty code reaching the entry leaves as "Back" does.
    session.onEmptyEnter = [this] { btnbackClick(); };

    // The layout is built before the menus because buildMenus attaches PopupMenu1 to top_, which
    // buildLayout creates.
    buildLayout();
    buildMenus();
    watchBill();
    platform::translator().add(this);
}

Tf_touchcash::~Tf_touchcash() {
    if (f_touchcash == this) f_touchcash = nullptr;
    // done closes the queries too; closing them here as well covers a window destroyed without
    // going through done.
    touch::closeCardQueries({categ, stock, locstock, loccateg});
}

void Tf_touchcash::buildLayout() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(4);

    // Top strip: "Contact Info" and "Back", which takes the rest.
    top_ = new touch::CommandColumn(this, Qt::Horizontal);
    RzBitBtn4 = top_->add("RzBitBtn4", QStringLiteral("Contact Info"), 1);
    btnback = top_->add("btnback", QStringLiteral("Back"), 4);
    ui::setEscapeButton(btnback);
    connect(RzBitBtn4, &QPushButton::clicked, this, &Tf_touchcash::RzBitBtn4Click);
    connect(btnback, &QPushButton::clicked, this, &Tf_touchcash::btnbackClick);
    root->addWidget(top_);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(4);

    // Left column: messages, the pending quantity, the lines and the bill.
    touch::LineListOptions lines;
    lines.description = QStringLiteral("DESCR");
    lines.holdCaption = QStringLiteral("Booking");
    lines.entryField = false;
    lines.units = false;
    lines.printer = false;
    lines.vatCaption = QStringLiteral("Vat ");
    lines.totalCaption = QStringLiteral("Net : ");
    // useLineList sets lineList_, which the three lines below read, so it has to run first.
    useLineList(new touch::LineList(posmodule.items, this, lines));
    RzBitBtn24 = lineList_->RzBitBtn24;
    lvat = lineList_->lvat;
    ltotal = lineList_->ltotal;
    middle->addWidget(lineList_);
    connect(RzLabel2, &touch::VerticalLabel::clicked, this, &Tf_touchcash::RzLabel2Click);
    connect(RzBitBtn24, &QPushButton::clicked, this, &Tf_touchcash::RzBitBtn24Click);

    // The quantity keys (no delete key here) and the gram keys with the logo.
    auto* pad = new touch::QuantityKeypad(this);
    keypad = pad;
    pad->deleteLine->hide();
    auto* grams =
        new touch::GramKeys(this, {QStringLiteral("100 g"), QStringLiteral("200 g"), QStringLiteral("300 g"),
                                   QStringLiteral("400 g"), QStringLiteral("500 g"), QStringLiteral("50 g")});
    RzPanel10 = grams;
    // layoutForSize later casts keypad and RzPanel10 back to QuantityKeypad and GramKeys, so they
    // have to keep those types.
    useKeys(pad, grams);
    middle->addWidget(keypad);
    logo = new QLabel(grams);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setAlignment(Qt::AlignCenter);
    // The Ignored policy keeps the logo's pixmap from widening the gram panel.
    logo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // The cast expects the gram panel's layout to be a box layout; the logo gets stretch 2 in it.
    static_cast<QBoxLayout*>(grams->layout())->addWidget(logo, 2);
    middle->addWidget(RzPanel10);

    // Centre: the item cards, with the item's VAT beside the price.
    useCards(new touch::ItemCards(stock, this));
    cards_->model()->setSecondColumn(QStringLiteral("VAT"));
    s = cards_->view();
    sDBCardView1 = cards_->model();
    DBNavigator1 = cards_->navigator();
    // With stretch 1 the cards take the width the side columns leave; layoutForSize fits their
    // columns to it.
    middle->addWidget(cards_, 1);
    root->addLayout(middle, 1);

    // Bottom: the category tiles.
    useTiles(new touch::CategoryTiles(categ, this));
    DBCtrlGrid2 = tiles_;
    categoryTiles = tiles_->group();
    root->addWidget(DBCtrlGrid2);
}

void Tf_touchcash::buildMenus() {
    PopupMenu1 = newMenu("PopupMenu1");
    addMenuAction(PopupMenu1, OpenInvoiceAfterPrint1, "OpenInvoiceAfterPrint1",
                  QStringLiteral("Open Invoice After Print"), {}, &Tf_touchcash::OpenInvoiceAfterPrint1Click);
    addMenuAction(PopupMenu1, N1, "N1", QStringLiteral("Items List"), QKeySequence(Qt::Key_F2),
                  &Tf_touchcash::N1Click);
    addMenuAction(PopupMenu1, N01, "N01", QStringLiteral("Void Current Item"), QKeySequence(Qt::Key_F9),
                  &Tf_touchcash::N01Click);
    addMenuAction(PopupMenu1, ExcludeVat1, "ExcludeVat1", QStringLiteral("Exclude Vat"),
                  QKeySequence(Qt::CTRL | Qt::Key_V), &Tf_touchcash::ExcludeVat1Click);
    addMenuAction(PopupMenu1, Barcodeslist1, "Barcodeslist1", QStringLiteral("Barcodes list"),
                  QKeySequence(Qt::Key_F1), &Tf_touchcash::Barcodeslist1Click);
    // The menu is attached to the window, the top strip and tttt, so all three must exist before
    // this call.
    popUpMenu1On({this, top_, tttt});

    PopupMenu2 = newMenu("PopupMenu2");
    addMenuAction(PopupMenu2, Design1, "Design1", QStringLiteral("Design"), {}, &Tf_touchcash::Design1Click);
    addMenuAction(PopupMenu2, OpenDrawer1, "OpenDrawer1", QStringLiteral("Open Drawer"),
                  QKeySequence(Qt::Key_F3), &Tf_touchcash::OpenDrawer1Click);
    addMenuAction(PopupMenu2, ShowBarcode1, "ShowBarcode1", QStringLiteral("Show Barcode"), {},
                  &Tf_touchcash::ShowBarcode1Click);
}

// ---------------------------------------------------------------------------
// Showing and closing

void Tf_touchcash::openCardQueries() {
    touch::reopenCardQueries({categ, stock, locstock, loccateg}, QStringLiteral("item menu"));
}

void Tf_touchcash::FormShow() {
    // The queries are opened before the cards and refreshCategories read them.
    openCardQueries();
    // The card view's saved layout, for a user who may design the screens.
    storeOn_ = userMayDesign("item menu");
    if (storeOn_) {
        toushviewm.add(s);
        toushviewm.restore();
    }
    layoutForSize();
    const int rows = posmodule.settingInt(QStringLiteral("CATCOL"));
    // With CATCOL above 0 the tiles take CATCOL rows of 46 pixels plus 4, e.g. 2 rows give 96;
    // otherwise layoutForSize sets three scaled rows.
    if (rows > 0) DBCtrlGrid2->setFixedHeight(rows * 46 + 4);
    refreshCategories();
    const QString picture = report::locateReportFile(QStringLiteral("POS.jpg"));
    // When POS.jpg is not found the logo stays empty; when it is found, it is scaled to fit 120 by
    // 120 with its proportions kept.
    if (!picture.isEmpty()) logo->setPixmap(QPixmap(picture).scaled(120, 120, Qt::KeepAspectRatio));
    showPending();
    refreshNow();
}

void Tf_touchcash::layoutForSize() {
    // Every step below sizes against the line list, so nothing runs until it exists.
    if (!lineList_) return;
    // Designed for 1280 x 719; larger screens get larger keys and text.
    const double k = std::clamp(std::min(width() / 1280.0, height() / 719.0), 1.0, 1.6);
    // The line list gets a quarter of the width, e.g. 480 pixels at 1920.
    const int leftWidth = qRound(width() / 4.0);
    // The panels are rescaled only when the factor or that width has changed, so repeated calls
    // stay cheap.
    if (!qFuzzyCompare(k, scale_) || leftWidth != lineList_->width()) {
        scale_ = k;
        lineList_->setFixedWidth(leftWidth);
        lineList_->applyScale(k, false);
        top_->applyScale(k);
        static_cast<touch::QuantityKeypad*>(keypad)->applyScale(k);
        static_cast<touch::GramKeys*>(RzPanel10)->applyScale(k);
        cards_->applyScale(k);
        if (posmodule.settingInt(QStringLiteral("CATCOL")) <= 0)
            DBCtrlGrid2->setFixedHeight(qRound(3 * 46 * k));
    }
    // The cards get the width that the line list, both key panels and 24 pixels of spacing leave.
    const int avail = width() - leftWidth - keypad->width() - RzPanel10->width() - 24;
    cards_->setCardColumns(avail, k);
    // The tiles are redrawn on every call so they follow the current scale_.
    refreshCategories();
}

void Tf_touchcash::done(int r) {
    // FormCloseQuery: the card layout is kept, the card queries close;
    // closing is always allowed.
    if (storeOn_) toushviewm.save();
    // The queries close on OK and on Cancel alike; FormShow reopens them on the next showing.
    touch::closeCardQueries({categ, stock, locstock, loccateg});
    QDialog::done(r);
}

void Tf_touchcash::keyPressEvent(QKeyEvent* e) {
    // Return and the numeric keypad's Enter both accept; other keys go to QDialog, whose Escape
    // handling rejects.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------------------
// The categories

void Tf_touchcash::refreshCategories() {
    // A scale_ of 0 or below falls back to 1.0 for the tiles.
    tiles_->refresh(posmodule.settingInt(QStringLiteral("CATCOL")), touchcash::tColor(touchcash::kTileColour),
                    ui::theme::kInk, scale_ > 0 ? scale_ : 1.0);
}

// ---------------------------------------------------------------------------
// The totals, the entry and the cards

void Tf_touchcash::RzDBGrid1Exit() {
    session.totals();
}

void Tf_touchcash::sDBCardView1CellClick(const QModelIndex& card) {
    tapCard(card);
}

void Tf_touchcash::DBCtrlGrid2Click(int category) {
    tapCategory(category);
}

// ---------------------------------------------------------------------------
// Commands

void Tf_touchcash::RzBitBtn4Click() {
    sale::contactInfo(session);
    // The screen is refreshed after the contact command returns, so whatever that command set on
    // the bill shows.
    refreshNow();
}

void Tf_touchcash::btnbackClick() {
    // reject goes through done, so the layout is saved and the queries close here just as on OK.
    reject();
}

void Tf_touchcash::RzBitBtn24Click() {
    sale::percentDiscount(session);
}

void Tf_touchcash::RzLabel2Click() {
    sale::toggleBooking(session);
}

void Tf_touchcash::OpenInvoiceAfterPrint1Click() {
    openInvoiceAfterPrint();
}

void Tf_touchcash::N1Click() {
    // Offered whatever the settings' MOB holds.
    enterFromStockList();
}

void Tf_touchcash::N01Click() {
    sale::voidLine(session);
}

void Tf_touchcash::ExcludeVat1Click() {
    sale::excludeVat(session);
}

void Tf_touchcash::Barcodeslist1Click() {
    enterFromBarcodeList();
}

void Tf_touchcash::Design1Click() {
    designCard();
}

void Tf_touchcash::OpenDrawer1Click() {
    openDrawer();
}
