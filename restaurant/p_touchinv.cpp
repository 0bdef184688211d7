/*
 * Runs the table bill touch screen. The constructor opens the four card queries, sets the table
 * bill's entry, command and totals options on the shared session, and builds the layout and menus.
 * buildLayout places the header strip, the line list with its command panel, the keypad and gram
 * keys, the item cards, the category tiles and the status bar, and connects each button to a slot.
 * Most slots hand the work to a sale:: or restaurant:: routine acting on the session, then call
 * refreshNow and backToEntry so the entry field gets the focus back. FormShow reopens the queries,
 * applies the settings and the scale, and done saves the card layout and closes the queries. The
 * close commands accept the dialog only when the close routine reports Closed.
 */
#include "restaurant/p_touchinv.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

#include "data/dataset.h"
#include "data/p_posmodule.h"
#include "data/users.h"
#include "platform/dialogs.h"
#include "restaurant/chefcommands.h"
#include "restaurant/p_barcoderoom.h"
#include "restaurant/tablebill.h"
#include "sale/cardqueries.h"
#include "sale/closebill.h"
#include "sale/commandcolumn.h"
#include "sale/itemcards.h"
#include "sale/itementry.h"
#include "sale/linecommands.h"
#include "sale/linelist.h"
#include "sale/quantitykeypad.h"
#include "ui/bublinkinglabel.h"
#include "ui/figurelabel.h"
#include "ui/p_repmodule.h"
#include "ui/theme.h"

// Set by the constructor. The destructor clears it only while it still points to that window, so a
// newer window is never cleared by an older one.
Tf_touchinv* f_touchinv = nullptr;
// Shown by "Back" when sendTableOrder reports Failed, with the button enabled again for a retry.
const QString Tf_touchinv::kOrderKept =
    QStringLiteral("The order was not sent and stays on this screen. Try \"Back\" again.");
// The constructor resets it to 0, so the board must set it to 1 after creating the window and
// before showing it; FormShow then opens the waiter chooser.
int NewTableOpened = 0;

namespace touchinv {

// Handed to each window's base constructor as the screen's pending quantity.
Money PendingQuantity;

namespace {

// Colours as the settings store them: 0x00BBGGRR.
QColor tColor(int c) {
    return ui::theme::stored(c);
}

// The tile colour refreshCategories falls back on when CATCOLOR is blank or not a number.
constexpr int kTileColour = 15791348;

// Reads a colour setting: blank gives the fallback, a trimmed integer goes through tColor, and any
// other text, such as "red", fails toInt and also gives the fallback; " 12 " trims to "12" and is
// converted.
QColor settingColour(Tposmodule& m, const char* column, const QColor& fallback) {
    const QString text = m.setting(QString::fromLatin1(column)).trimmed();
    if (text.isEmpty()) return fallback;
    bool ok = false;
    const int c = text.toInt(&ok);
    return ok ? tColor(c) : fallback;
}

// Each header label is owned by the given parent, named, set in bold 18 point and given the
// theme's base colour for its text; layoutForSize later replaces the font with a scaled one.
QLabel* headerLabel(const char* name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(ui::theme::font(18, true));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, ui::theme::kBase);
    l->setPalette(pal);
    return l;
}

}  // namespace
}  // namespace touchinv

using touchinv::headerLabel;

// ---------------------------------------------------------------------------
// Creation

Tf_touchinv::Tf_touchinv(Tposmodule& module, QWidget* parent)
    : TouchSaleWindow(module, touchinv::PendingQuantity, nullptr, sale::BillKind::Table, parent) {
    setObjectName(QStringLiteral("f_touchinv"));
    setWindowTitle(QStringLiteral("Invoice"));
    f_touchinv = this;
    NewTableOpened = 0;

    // These four queries are closed both in done and in the destructor, and FormShow reopens them
    // on each showing.
    const touch::CardQueries cardQueries = touch::makeCardQueries(module, this);
    categ = cardQueries.categ;
    stock = cardQueries.stock;
    locstock = cardQueries.locstock;
    loccateg = cardQueries.loccateg;

    session.entry = sale::EntryOptions::tableBill();
    session.commands = sale::CommandOptions::tableBill();
    session.totalsOptions = sale::TotalsOptions::tableBill();
    // Enter on an empty entry acts as "Cash In".
    session.onEmptyEnter = [this] { RzBitBtn6Click(); };
    // Each totals pass refreshes the header, the status bar and the pole display.
    session.onTotals = [this](const sale::TouchTotals&) {
        showBill();
        restaurant::showOnPole(session);
    };

    // Layout comes first: buildMenus attaches PopupMenu1 to RzPanel9, which buildLayout creates,
    // and the event filter needs e_bar in place.
    buildLayout();
    buildMenus();
    watchBill();
    e_bar->installEventFilter(this);
}

void Tf_touchinv::fitCustomerName() {
    // Elides to the label's current content width, so a name that fits is shown whole and a longer
    // one ends in an ellipsis.
    const QString shown =
        lname->fontMetrics().elidedText(customerName_, Qt::ElideRight, lname->contentsRect().width());
    // Setting the text only when it differs keeps repeated resizes from setting the same text
    // again; the tooltip always carries the whole name.
    if (shown != lname->text()) lname->setText(shown);
    lname->setToolTip(customerName_);
}

bool Tf_touchinv::eventFilter(QObject* watched, QEvent* e) {
    // A resize of the name label is not consumed: it still reaches the base filter after the name
    // is shortened again.
    if (watched == lname && e->type() == QEvent::Resize) fitCustomerName();
    if (watched == e_bar && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Kept from the dialog, whose default button it would press.
            e_barKeyDown();
            return true;
        }
    }
    return TouchSaleWindow::eventFilter(watched, e);
}

Tf_touchinv::~Tf_touchinv() {
    if (f_touchinv == this) f_touchinv = nullptr;
    // Closes the card queries also when the window is destroyed without passing through done.
    touch::closeCardQueries({categ, stock, locstock, loccateg});
}

void Tf_touchinv::buildLayout() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 2, 4, 2);
    root->setSpacing(3);

    // Top line: the till's name.
    cashName = headerLabel("cashName", this);
    cashName->setAlignment(Qt::AlignCenter);
    root->addWidget(cashName);

    // Header strip: table, guests, waiter, the first and last card.
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    // Labels and buttons share this strip; the numbers given to add are stretch factors.
    header_ = new touch::CommandColumn(this, Qt::Horizontal);
    header_->setObjectName(QStringLiteral("headerStrip"));
    cxLabel1 = header_->add("cxLabel1", QStringLiteral("Table No : "), 2);
    RzBitBtn18 = header_->add("RzBitBtn18", QStringLiteral("Guests"), 2);
    RzBitBtn23 = header_->add("RzBitBtn23", QStringLiteral("..."), 1);
    tableNo = headerLabel("tableNo", this);
    cover = headerLabel("cover", this);
    chef = headerLabel("chef", this);
    // The labels sit beside their buttons inside the strip.
    auto* box = static_cast<QBoxLayout*>(header_->layout());
    // The indexes count the strip's items at this point; if each add put in one item, tableNo
    // follows "Table No : ", cover follows tableNo, and chef goes to the end after "...", ahead of
    // the navigator buttons added later.
    box->insertWidget(1, tableNo, 2);
    box->insertWidget(2, cover, 1);
    box->insertWidget(5, chef, 3);
    header->addWidget(header_, 1);
    root->addLayout(header);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(4);

    // Left column: the entry, the lines, the total and the commands.
    auto* left = new QWidget(this);
    left->setObjectName(QStringLiteral("leftColumn"));
    auto* leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(0, 0, 0, 0);
    leftBox->setSpacing(3);
    touch::LineListOptions lines;
    lines.notesCaption = QStringLiteral("Free Item");
    lines.holdCaption = QStringLiteral("Booking");
    lines.thirdCaption = QStringLiteral("Notes");
    lines.units = false;
    lines.printer = false;
    lines.discountCaption = QStringLiteral("Disc%");
    lines.discountLast = true;
    // The line list must be in place before RzLabel3 and the line list's other parts are read from
    // it.
    useLineList(new touch::LineList(posmodule.items, left, lines));
    RzLabel3 = lineList_->RzLabel3;
    cbsp->hide();
    lineList_->RzBitBtn24->hide();
    // The entry speaks only in sounds here: no message label.
    QSizePolicy noMessage = plabel->sizePolicy();
    noMessage.setRetainSizeWhenHidden(false);
    plabel->setSizePolicy(noMessage);
    plabel->hide();
    plabel->setMaximumHeight(0);
    lineList_->lvat->hide();
    if (auto* c = lineList_->findChild<QLabel*>(QStringLiteral("vatCaption"))) c->hide();
    leftBox->addWidget(lineList_, 1);
    // RzLabel1 is "Free Item" here, not the notes.
    disconnect(RzLabel1, nullptr, this, nullptr);
    connect(RzLabel1, &touch::VerticalLabel::clicked, this, &Tf_touchinv::FreeItemClick);
    connect(RzLabel2, &touch::VerticalLabel::clicked, this, &Tf_touchinv::RzLabel2Click);
    connect(RzLabel3, &touch::VerticalLabel::clicked, this, &Tf_touchinv::RzLabel3Click);

    RzPanel9 = new QFrame(left);
    RzPanel9->setObjectName(QStringLiteral("RzPanel9"));
    auto* panel = new QVBoxLayout(RzPanel9);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(4);
    auto* row1 = new touch::CommandColumn(RzPanel9, Qt::Horizontal);
    auto* row2 = new touch::CommandColumn(RzPanel9, Qt::Horizontal);
    auto* row3 = new touch::CommandColumn(RzPanel9, Qt::Horizontal);
    // layoutForSize scales every column in this list and fixes its height; the status bar's
    // command column joins it later.
    panels_ = {row1, row2, row3};
    RzBitBtn3 = row1->add("RzBitBtn3", QStringLiteral("Discount"));
    RzBitBtn4 = row1->add("RzBitBtn4", QStringLiteral("Contact Info"));
    RzBitBtn6 = row1->add("RzBitBtn6", QStringLiteral("Cash In"));
    RzBitBtn1 = row2->add("RzBitBtn1", QStringLiteral("Print"));
    rzcedit = row2->add("rzcedit", QStringLiteral("Close Credit"));
    btnclose = row2->add("btnclose", QStringLiteral("Close Table"));
    RzBitBtn19 = row3->add("RzBitBtn19", QStringLiteral("Void"), 1);
    RzBitBtn8 = row3->add("RzBitBtn8", QStringLiteral("Back"), 2);
    // Close Credit, Close Table and Close To Room stay off until enableClosings runs, after a
    // successful print or when FormShow finds the bill already printed.
    rzcedit->setEnabled(false);
    btnclose->setEnabled(false);
    for (auto* r : panels_) panel->addWidget(r);
    leftBox->addWidget(RzPanel9);
    middle->addWidget(left);

    // The keys: "1" to "9", "0", the quantity keypad and the delete key;
    // the gram keys beside them.
    keypad_ = new touch::QuantityKeypad(this);
    RzPanel3 = keypad_;
    RzPanel3->setObjectName(QStringLiteral("RzPanel3"));
    // The keypad does not build "0", so it is made here, put at position 10 of the keypad's layout
    // and connected to the base's RzBitBtn15Click.
    key0 = new QPushButton(QStringLiteral("0"), keypad_);
    key0->setObjectName(QStringLiteral("key0"));
    // With no focus and no auto-default, a tap leaves the focus in the entry, and Enter never
    // presses this key.
    key0->setFocusPolicy(Qt::NoFocus);
    key0->setAutoDefault(false);
    key0->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    static_cast<QBoxLayout*>(keypad_->layout())->insertWidget(10, key0, 1);
    // Scaling once here brings the new key to the keypad's base size; layoutForSize rescales every
    // key later.
    keypad_->applyScale(1.0);
    RzBitBtn16 = keypad_->deleteLine;
    // RzBitBtn22Click passes each caption as it stands to sale::gramKey, so the caption text is
    // also the value entered.
    grams_ = new touch::GramKeys(this,
                                 {QStringLiteral("100 g"), QStringLiteral("200 g"), QStringLiteral("300 g"),
                                  QStringLiteral("400 g"), QStringLiteral("700 g"), QStringLiteral("250 g"),
                                  QStringLiteral("500 g"), QStringLiteral("600 g"), QStringLiteral("800 g")});
    RzPanel10 = grams_;
    useKeys(keypad_, grams_);
    connect(key0, &QPushButton::clicked, this, &TouchSaleWindow::RzBitBtn15Click);
    connect(RzBitBtn16, &QPushButton::clicked, this, &Tf_touchinv::RzBitBtn16Click);
    middle->addWidget(keypad_);
    middle->addWidget(grams_);

    // Centre: the item cards, with PRICEA beside the price.
    useCards(new touch::ItemCards(stock, this));
    // Each card shows PRICEA beside the price.
    cards_->model()->setSecondColumn(QStringLiteral("PRICEA"));
    cxGrid1 = cards_->view();
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1DBCardView1 = cards_->model();
    cxGrid1DBCardView1->setObjectName(QStringLiteral("cxGrid1DBCardView1"));
    DBNavigator1 = cards_->navigator();
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    middle->addWidget(cards_, 1);
    root->addLayout(middle, 1);

    // The first and last item card, in the header strip.
    auto* first = header_->add("DBNavigator2First", QStringLiteral("|<"), 1);
    auto* last = header_->add("DBNavigator2Last", QStringLiteral(">|"), 1);
    DBNavigator2 = header_;
    // "|<" selects the first card only when the stock query is active and has rows; ">|" uses the
    // view's row count, so with 0 rows it selects nothing. Both give the focus back to the entry.
    connect(first, &QPushButton::clicked, this, [this] {
        if (stock->isActive() && !stock->isEmpty()) cxGrid1->setCurrentIndex(cxGrid1->model()->index(0, 0));
        backToEntry();
    });
    connect(last, &QPushButton::clicked, this, [this] {
        const int n = cxGrid1->model()->rowCount();
        if (n > 0) cxGrid1->setCurrentIndex(cxGrid1->model()->index(n - 1, 0));
        backToEntry();
    });

    // Bottom strip: the category tiles.
    useTiles(new touch::CategoryTiles(categ, this));
    DBCtrlGrid1 = tiles_;
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    root->addWidget(DBCtrlGrid1);

    // Status bar.
    statusBar = new QFrame(this);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    auto* status = new QHBoxLayout(statusBar);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(6);
    // Holds the total in the second currency; showBill makes it blink only when that total is not
    // zero.
    us = new TBUBlinkingLabel(statusBar);
    us->setObjectName(QStringLiteral("us"));
    us->setBlinking(false);
    status->addWidget(us, 1);
    // The customer's name sits in the status bar, not below the lines.
    auto* customer = headerLabel("customerCaption", statusBar);
    customer->setText(QStringLiteral("Customer : "));
    status->addWidget(customer);
    // lname belongs to the base window; adding it here moves it into the status bar.
    status->addWidget(lname, 2);
    // A long name takes its share of the bar, not the buttons' room: it is
    // shortened with an ellipsis, whole in its tooltip.
    // It keeps its room while it blinks, so the bar never jumps.
    QSizePolicy namePolicy(QSizePolicy::Ignored, lname->sizePolicy().verticalPolicy());
    namePolicy.setRetainSizeWhenHidden(true);
    lname->setSizePolicy(namePolicy);
    lname->installEventFilter(this);
    lineList_->RzPanel8->hide();
    auto* bar = new touch::CommandColumn(statusBar, Qt::Horizontal);
    // The status bar's buttons scale and take their fixed height along with the other command
    // columns.
    panels_ << bar;
    RzBitBtn20 = bar->add("RzBitBtn20", QStringLiteral("Change Chef  User"), 3);
    user = headerLabel("user", bar);
    static_cast<QBoxLayout*>(bar->layout())->addWidget(user, 2);
    RzBitBtn21 = bar->add("RzBitBtn21", QStringLiteral("CLose To Room"), 3);
    RzBitBtn32 = bar->add("RzBitBtn32", QStringLiteral("Book Time"), 2);
    vat = headerLabel("vat", bar);
    static_cast<QBoxLayout*>(bar->layout())->addWidget(vat, 2);
    RzBitBtn21->setEnabled(false);
    status->addWidget(bar, 8);
    root->addWidget(statusBar);

    // One table, one connection per button; "Void" runs the same slot as the "Open Invoice After
    // Print" menu entry.
    const std::pair<QPushButton*, void (Tf_touchinv::*)()> commands[] = {
        {RzBitBtn3, &Tf_touchinv::RzBitBtn3Click},
        {RzBitBtn4, &Tf_touchinv::RzBitBtn4Click},
        {RzBitBtn6, &Tf_touchinv::RzBitBtn6Click},
        {RzBitBtn1, &Tf_touchinv::RzBitBtn1Click},
        {rzcedit, &Tf_touchinv::rzceditClick},
        {btnclose, &Tf_touchinv::btncloseClick},
        {RzBitBtn19, &Tf_touchinv::OpenInvoiceAfterPrint1Click},
        {RzBitBtn8, &Tf_touchinv::RzBitBtn8Click},
        {cxLabel1, &Tf_touchinv::cxLabel1Click},
        {RzBitBtn18, &Tf_touchinv::RzBitBtn18Click},
        {RzBitBtn23, &Tf_touchinv::RzBitBtn23Click},
        {RzBitBtn20, &Tf_touchinv::RzBitBtn20Click},
        {RzBitBtn21, &Tf_touchinv::RzBitBtn21Click},
        {RzBitBtn32, &Tf_touchinv::RzBitBtn32Click}};
    for (const auto& [button, slot] : commands) connect(button, &QPushButton::clicked, this, slot);
    // The gram keys use the table bill's handler name.
    for (QPushButton* b : gramKeys) {
        // The base window's connections are removed first, so a gram key runs only
        // RzBitBtn22Click.
        disconnect(b, nullptr, this, nullptr);
        connect(b, &QPushButton::clicked, this, &Tf_touchinv::RzBitBtn22Click);
    }
}

void Tf_touchinv::buildMenus() {
    PopupMenu1 = newMenu("PopupMenu1");
    addMenuAction(PopupMenu1, StockList2, "StockList2", QStringLiteral("Stock List"),
                  QKeySequence(Qt::Key_F2), &Tf_touchinv::StockList2Click);
    PopupMenu1->addSeparator();
    addMenuAction(PopupMenu1, OpenInvoiceAfterPrint1, "OpenInvoiceAfterPrint1",
                  QStringLiteral("Open Invoice After Print"), {}, &Tf_touchinv::OpenInvoiceAfterPrint1Click);
    addMenuAction(PopupMenu1, ChandeChef1, "ChandeChef1", QStringLiteral("Change Chef"), {},
                  &Tf_touchinv::ChandeChef1Click);
    // PopupMenu1 opens over the entry field and the command panel.
    popUpMenu1On({e_bar, RzPanel9});

    PopupMenu2 = newMenu("PopupMenu2");
    addMenuAction(PopupMenu2, Design1, "Design1", QStringLiteral("Design"), {}, &Tf_touchinv::Design1Click);
    addMenuAction(PopupMenu2, OpenDrawer1, "OpenDrawer1", QStringLiteral("Open Drawer"),
                  QKeySequence(Qt::Key_F3), &Tf_touchinv::OpenDrawer1Click);
    addMenuAction(PopupMenu2, HardwareCashopen1, "HardwareCashopen1", QStringLiteral("Hardware Cash open"),
                  QKeySequence(Qt::Key_F12), &Tf_touchinv::HardwareCashopen1Click);
    PopupMenu2->addSeparator();
    // A second "Stock List" entry that runs the same slot as the one on F2 in PopupMenu1.
    addMenuAction(PopupMenu2, StockList1, "StockList1", QStringLiteral("Stock List"), {},
                  &Tf_touchinv::StockList2Click);
}

Trepmodule& Tf_touchinv::reports() {
    // A report module already present is used first. Otherwise one is made on the first call and
    // kept, with the window, for later calls.
    if (repmodule) return *repmodule;
    if (!ownReports_) ownReports_ = std::make_unique<Trepmodule>(posmodule);
    return *ownReports_;
}

// ---------------------------------------------------------------------------
// Showing and closing

void Tf_touchinv::FormShow() {
    Tposmodule& m = posmodule;
    // At a closing till the Discount, Void, delete, Close Credit, Contact Info and Change Chef
    // User buttons are hidden, along with the "Open Invoice After Print" entry.
    if (m.setting(QStringLiteral("CLOSINGREST")) == sale::kTrue) {
        for (QWidget* w : std::initializer_list<QWidget*>{RzBitBtn3, RzBitBtn19, RzBitBtn16, rzcedit,
                                                          RzBitBtn4, RzBitBtn20})
            w->hide();
        OpenInvoiceAfterPrint1->setVisible(false);
    }
    // With the gram keys hidden, layoutForSize leaves their width out of the card area, because it
    // checks isVisible.
    if (m.settingInt(QStringLiteral("GRAMME")) == 1) grams_->hide();
    touch::reopenCardQueries({categ, stock, locstock, loccateg}, QStringLiteral("table bill"));
    if (session.printed()) enableClosings();
    // The card layout is stored only for a user allowed to design the table bill; it is restored
    // before layoutForSize sizes the cards.
    storeOn_ = userMayDesign("table bill");
    if (storeOn_) {
        toushview.add(cxGrid1);
        toushview.restore();
    }
    cashName->setText(m.setting(QStringLiteral("CASHNAME")));
    layoutForSize();
    refreshCategories();
    showPending();
    // Runs the totals, which through onTotals fill the header and status bar before the refresh.
    RzDBGrid1Exit();
    refreshNow();
    try {
        // Moves to the last line; a failure here is only logged and the screen still opens.
        if (posmodule.items->isActive() && !posmodule.items->isEmpty()) posmodule.items->last();
    } catch (const std::exception& e) {
        qWarning() << "table bill, last line:" << e.what();
    }
    if (NewTableOpened == 1) RzBitBtn23Click();
}

void Tf_touchinv::layoutForSize() {
    // The window can be resized before buildLayout has made the line list; nothing is sized then.
    if (!lineList_) return;
    // Designed for 1280 x 719; larger screens get larger keys and text.
    const double k = std::clamp(std::min(width() / 1280.0, height() / 719.0), 1.0, 1.6);
    const int leftWidth = qRound(width() / 4.0);
    // Fonts and key sizes change only when the scale or the left width changes; 1920 wide gives a
    // left column 480 wide and fixed heights of 63 at k 1.5.
    if (!qFuzzyCompare(k, scale_) || leftWidth != lineList_->parentWidget()->width()) {
        scale_ = k;
        lineList_->parentWidget()->setFixedWidth(leftWidth);
        lineList_->applyScale(k, leftWidth >= 300);
        plabel->setFixedHeight(0);
        header_->applyScale(k);
        for (auto* p : panels_) {
            p->applyScale(k);
            p->setFixedHeight(qRound(42 * k));
        }
        keypad_->applyScale(k);
        grams_->applyScale(k);
        // Eleven keys in the column: a smaller figure keeps them on the screen.
        for (QPushButton* b : keypad_->findChildren<QPushButton*>())
            b->setFont(ui::theme::font(qRound(20 * k), true));
        cards_->applyScale(k);
        // Only the window's direct child labels are found here. The header and status labels were
        // reparented by their layouts, so they are listed one by one on the next line.
        for (QLabel* l : findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
            l->setFont(ui::theme::font(qRound(18 * k), true));
        for (QLabel* l : {tableNo, cover, chef, user, vat}) l->setFont(ui::theme::font(qRound(18 * k), true));
        lname->setFont(ui::theme::font(qRound(18 * k), true));
        us->setFont(ui::theme::font(qRound(18 * k), true));
    }
    const int rows = posmodule.settingInt(QStringLiteral("CATCOL"));
    // A CATCOL above 2 gives 50 pixels a row, for example 4 rows give 200; otherwise two rows of
    // 44 pixels are scaled, 88 at k 1.0 and 132 at k 1.5.
    DBCtrlGrid1->setFixedHeight(rows > 2 ? rows * 50 : qRound(2 * 44 * k));
    const int avail =
        width() - leftWidth - keypad_->width() - (grams_->isVisible() ? grams_->width() : 0) - 28;
    cards_->setCardColumns(avail, k);
    refreshCategories();
}

void Tf_touchinv::done(int r) {
    // FormCloseQuery: the card layout is kept, the card queries close;
    // closing is always allowed.
    if (storeOn_) toushview.save();
    // FormShow reopens these queries, so the same window can be shown again.
    touch::closeCardQueries({categ, stock, locstock, loccateg});
    QDialog::done(r);
}

void Tf_touchinv::refreshCategories() {
    const int rows = posmodule.settingInt(QStringLiteral("CATCOL"));
    // A CATCOL of 0 or below gives 3 rows, and before the first layout scale_ is 0 and the tiles
    // use 1.0.
    tiles_->refresh(rows > 0 ? rows : 3,
                    touchinv::settingColour(posmodule, "CATCOLOR", touchinv::tColor(touchinv::kTileColour)),
                    touchinv::settingColour(posmodule, "CATFONTCOLOR", ui::theme::kInk),
                    scale_ > 0 ? scale_ : 1.0);
}

void Tf_touchinv::showBill() {
    TouchSaleWindow::showBill();
    // The customer's name is read here at a glance, for a delivery as for a
    // table's guest: it stays shown. Blinking, it was hidden two thirds of
    // the time and looked blank.
    lname->setBlinking(false);
    const sale::Bill bill = session.bill();
    try {
        // With no bill, or no current invoice row, the labels keep what they showed before.
        if (!bill.exists() || posmodule.CURRFAC->isEmpty()) return;
        // Tells the line view whether the bill is printed.
        lineList_->ttttDBTableView1->setBillPrinted(session.printed());
        customerName_ = bill.name();
        fitCustomerName();
        tableNo->setText(bill.tableNo());
        // No guests counted (a delivery, a bill of another screen): blank.
        cover->setText(bill.cover() > 0 ? QString::number(bill.cover()) : QString());
        chef->setText(bill.chef());
        user->setText(bill.user());
        vat->setText(QStringLiteral("Vat : ") + bill.vat().toString());
        const Money second = bill.totalInSecondCurrency();
        us->setText(second.toString());
        us->setBlinking(!second.isZero());
    } catch (const std::exception& e) {
        qWarning() << "table bill header:" << e.what();
    }
}

void Tf_touchinv::enableClosings() {
    btnclose->setEnabled(true);
    rzcedit->setEnabled(true);
    RzBitBtn21->setEnabled(true);
}

// ---------------------------------------------------------------------------
// The totals, the cards and the tiles

void Tf_touchinv::RzDBGrid1Exit() {
    // Recomputing the totals also refreshes the header and the pole display through onTotals.
    session.totals();
    backToEntry();
}

void Tf_touchinv::cxGrid1DBCardView1CellClick(const QModelIndex& card) {
    tapCard(card);
}

void Tf_touchinv::DBCtrlGrid1Click(int category) {
    tapCategory(category);
}

// ---------------------------------------------------------------------------
// Sending, printing, closing

void Tf_touchinv::RzBitBtn8Click() {
    // Turned off so a second tap cannot send again while the order goes out. Any status other than
    // Failed accepts and closes the screen.
    RzBitBtn8->setEnabled(false);
    const sale::CloseResult r = sale::sendTableOrder(session, reports());
    if (r.status == sale::CloseStatus::Failed) {
        // Nothing went to the kitchen and the lines are not in the database:
        // the screen stays with them, so that "Back" can be tried again.
        ui::dialogs().message(kOrderKept, ui::Icon::Warning);
        RzBitBtn8->setEnabled(true);
        refreshNow();
        backToEntry();
        return;
    }
    accept();
}

void Tf_touchinv::RzBitBtn1Click() {
    const Outcome o = sale::printTableBill(session, reports());
    ui::show(o);
    // Only a successful print opens the closing buttons.
    if (o) enableClosings();
    refreshNow();
    backToEntry();
}

void Tf_touchinv::btncloseClick() {
    // The whole window is off while the close runs, so no other command can start; any status
    // other than Closed leaves the screen open and refreshed.
    setEnabled(false);
    const sale::CloseResult r = sale::closeTableOnAccount(session);
    setEnabled(true);
    if (r.status == sale::CloseStatus::Closed) {
        accept();
        return;
    }
    refreshNow();
    backToEntry();
}

void Tf_touchinv::rzceditClick() {
    setEnabled(false);
    const sale::CloseResult r = sale::closeTableOnCard(session);
    setEnabled(true);
    if (r.status == sale::CloseStatus::Closed) {
        accept();
        return;
    }
    refreshNow();
    backToEntry();
}

void Tf_touchinv::RzBitBtn21Click() {
    const sale::CloseResult r =
        sale::closeTableToRoom(session, [this] { return restaurant::askRoomCharge(posmodule); });
    if (r.status == sale::CloseStatus::Closed) {
        accept();
        return;
    }
    refreshNow();
    backToEntry();
}

void Tf_touchinv::RzBitBtn6Click() {
    // The tender dialog records the cash handed over; nothing else follows.
    ui::Question tender;
    tender.kind = QStringLiteral("helpdesk");
    tender.caption = QStringLiteral("Help Desk");
    // The answer is not read: only a refresh and the focus follow.
    ui::dialogs().ask(tender);
    refreshNow();
    backToEntry();
}

// ---------------------------------------------------------------------------
// Line and header commands

void Tf_touchinv::RzBitBtn3Click() {
    sale::discountAll(session);
    // No refreshNow here, unlike the header commands below: only the focus returns.
    backToEntry();
}

void Tf_touchinv::RzBitBtn4Click() {
    sale::contactInfo(session);
    refreshNow();
    backToEntry();
}

void Tf_touchinv::OpenInvoiceAfterPrint1Click() {
    // When the bill is reopened, Close Table is turned off again; Close Credit and Close To Room
    // keep their state.
    if (sale::openInvoiceAfterPrint(session, true)) btnclose->setEnabled(false);
    refreshNow();
    backToEntry();
}

void Tf_touchinv::RzBitBtn16Click() {
    deleteCurrentLine();
}

void Tf_touchinv::RzBitBtn22Click() {
    // The key's own caption is the amount. Without a sending button nothing is entered, but the
    // focus still returns.
    if (auto* b = qobject_cast<QPushButton*>(sender())) sale::gramKey(session, b->text());
    backToEntry();
}

void Tf_touchinv::FreeItemClick() {
    restaurant::freeItem(session);
    backToEntry();
}

void Tf_touchinv::RzLabel2Click() {
    sale::toggleBooking(session);
    backToEntry();
}

void Tf_touchinv::RzLabel3Click() {
    sale::lineNotes(session);
    backToEntry();
}

void Tf_touchinv::RzBitBtn18Click() {
    restaurant::guests(session);
    refreshNow();
    backToEntry();
}

void Tf_touchinv::cxLabel1Click() {
    restaurant::tableNumber(session);
    refreshNow();
    backToEntry();
}

void Tf_touchinv::RzBitBtn23Click() {
    restaurant::chooseWaiter(session);
    refreshNow();
    backToEntry();
}

void Tf_touchinv::RzBitBtn32Click() {
    restaurant::bookTime(session);
    refreshNow();
    backToEntry();
}

void Tf_touchinv::RzBitBtn20Click() {
    restaurant::changeChefUser(session);
    refreshNow();
    backToEntry();
}

void Tf_touchinv::ChandeChef1Click() {
    restaurant::changeChef(session);
    refreshNow();
    backToEntry();
}

void Tf_touchinv::StockList2Click() {
    // With MOB set to 2 the stock list does not open.
    if (posmodule.settingInt(QStringLiteral("MOB")) != 2) enterFromStockList();
}

void Tf_touchinv::Design1Click() {
    designCard();
}

void Tf_touchinv::OpenDrawer1Click() {
    ui::show(restaurant::openTableDrawer(reports()));
    backToEntry();
}

void Tf_touchinv::HardwareCashopen1Click() {
    ui::show(restaurant::hardwareCashOpen(posmodule));
    backToEntry();
}
