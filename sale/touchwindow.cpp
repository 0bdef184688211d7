/*
 * Runs a touch sale dialog. The constructor binds a TouchSession to the data module and routes its
 * message, pending and totals callbacks into this window. The use* methods take widgets built
 * elsewhere, keep pointers to their parts and wire their signals to the handlers here. useLineList
 * must run before any message, pending or refresh call, since those use lineList_ directly.
 * watchBill then turns every change of the bills or lines dataset into one deferred refreshNow.
 * Handlers pass their work to sale:: functions with the session, then give focus back to the entry
 * field through backToEntry.
 */
#include "sale/touchwindow.h"

#include <QCheckBox>
#include <QDebug>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "data/dataset.h"
#include "data/p_posmodule.h"
#include "data/users.h"
#include "platform/dialogs.h"
#include "sale/billstrip.h"
#include "sale/itemcards.h"
#include "sale/itementry.h"
#include "sale/linecommands.h"
#include "sale/linelist.h"
#include "sale/quantitykeypad.h"
#include "sale/stocksearch.h"
#include "ui/bublinkinglabel.h"
#include "ui/theme.h"

// ---------------------------------------------------------------------------
// Creation

TouchSaleWindow::TouchSaleWindow(Tposmodule& module, Money& pendingQuantity, Money* pointBalance,
                                 sale::BillKind kind, QWidget* parent)
    : QDialog(parent),
      posmodule(module),
      session(module, pendingQuantity, pointBalance ? *pointBalance : ownPointBalance_, kind) {
    // With no point balance passed in, the session's reference binds to ownPointBalance_, a member
    // of this window.
    setWindowTitle(QStringLiteral("Cash Invoice"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);

    // The session holds no widgets, so these lambdas are its only way to reach the screen.
    session.onMessage = [this](const QString& text, int colour, bool blinking) {
        showMessage(text, colour, blinking);
    };
    session.onPending = [this] { showPending(); };
    // The totals routine has written the bill: show it as it now stands.
    session.onTotals = [this](const sale::TouchTotals&) { showBill(); };

    setFont(ui::theme::font(14));
    // The window's own ground through its palette: a style sheet here would
    // reach every dialog the screen opens.
    QPalette ground = palette();
    ground.setColor(QPalette::Window, ui::theme::kScreen);
    setPalette(ground);
    setAutoFillBackground(true);
}

TouchSaleWindow::~TouchSaleWindow() = default;

// The list's widget pointers are copied into this window's own members, so the handlers reach them
// directly.
void TouchSaleWindow::useLineList(touch::LineList* lines) {
    lineList_ = lines;
    e_bar = lines->e_bar;
    plabel = lines->plabel;
    lqty = lines->lqty;
    tttt = lines->tttt;
    RzLabel1 = lines->RzLabel1;
    RzLabel2 = lines->RzLabel2;
    lname = lines->lname;
    cbsp = lines->cbsp;
    connect(RzLabel1, &touch::VerticalLabel::clicked, this, &TouchSaleWindow::RzLabel1Click);
    connect(tttt, &QTableView::clicked, this, &TouchSaleWindow::tapLine);
    connect(tttt, &QTableView::doubleClicked, this, [this] { ttttDBTableView1DblClick(); });
    // The SP box only sets session.specialPrice; focus then returns to the entry field.
    connect(cbsp, &QCheckBox::toggled, this, [this](bool on) {
        session.specialPrice = on;
        backToEntry();
    });
}

void TouchSaleWindow::useKeys(touch::QuantityKeypad* keypad, touch::GramKeys* grams) {
    digitKeys = keypad->digits;
    RzBitBtn2 = keypad->quantity;
    gramKeys = grams->keys;
    // Every digit key shares one handler, which reads the digit from the pressed button's text
    // through sender().
    for (QPushButton* b : digitKeys)
        connect(b, &QPushButton::clicked, this, &TouchSaleWindow::RzBitBtn15Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TouchSaleWindow::RzBitBtn2Click);
    // The gram keys likewise share one handler, which passes the button's text as it stands.
    for (QPushButton* b : gramKeys)
        connect(b, &QPushButton::clicked, this, &TouchSaleWindow::RzBitBtn19Click);
}

void TouchSaleWindow::useCards(touch::ItemCards* cards) {
    cards_ = cards;
    cardView_ = cards->view();
    // The filter records which mouse button pressed a card, so tapCard can tell a right-click from
    // a tap.
    cardView_->viewport()->installEventFilter(this);
    connect(cardView_, &QListView::clicked, this, [this](const QModelIndex& card) { tapCard(card); });
    connect(cardView_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex i = cardView_->indexAt(at);
        // Model row r is record r + 1, since setRecNo counts from 1; this makes the menu act on
        // the item that was right-clicked.
        if (i.isValid() && stock->isActive()) stock->setRecNo(i.row() + 1);
        PopupMenu2->exec(cardView_->viewport()->mapToGlobal(at));
        backToEntry();
    });
    connect(cards, &touch::ItemCards::categoryEndTapped, this, &TouchSaleWindow::goToCategoryEnd);
}

void TouchSaleWindow::useTiles(touch::CategoryTiles* tiles) {
    tiles_ = tiles;
    connect(tiles, &touch::CategoryTiles::tileTapped, this, &TouchSaleWindow::tapCategory);
}

void TouchSaleWindow::useBillStrip(touch::BillStrip* strip) {
    billStrip_ = strip;
    connect(strip, &touch::BillStrip::billTapped, this, &TouchSaleWindow::chooseBill);
}

void TouchSaleWindow::watchBill() {
    // A single-shot timer with zero interval: several dataset signals in one pass of the event
    // loop start it only once, and it fires a single refreshNow after they are done.
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(0);
    connect(refreshTimer_, &QTimer::timeout, this, [this] { refreshNow(); });
    for (Dataset* d : {posmodule.CURRFAC, posmodule.items}) {
        connect(d, &Dataset::rowsChanged, this, &TouchSaleWindow::scheduleRefresh);
        connect(d, &Dataset::scrolled, this, &TouchSaleWindow::scheduleRefresh);
        connect(d, &Dataset::rowChanged, this, &TouchSaleWindow::scheduleRefresh);
    }
    connect(categ, &Dataset::opened, this, [this] { refreshCategories(); });
    connect(categ, &Dataset::scrolled, this, [this] { refreshCategories(); });
}

// ---------------------------------------------------------------------------
// Showing

void TouchSaleWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // FormShow runs on the first show only, while focus is set again on every show.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
    focusOnShow();
}

void TouchSaleWindow::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    layoutForSize();
}

bool TouchSaleWindow::eventFilter(QObject* watched, QEvent* e) {
    // Only presses are recorded. QListView emits clicked on release, so tapCard reads the button
    // of the press that began the tap.
    if (cardView_ && watched == cardView_->viewport() && e->type() == QEvent::MouseButtonPress)
        cardButton_ = static_cast<QMouseEvent*>(e)->button();
    return QDialog::eventFilter(watched, e);
}

void TouchSaleWindow::backToEntry() {
    // Focus moves only to an enabled, visible entry field; before the first show, or while the
    // field is disabled, the call does nothing.
    if (e_bar && e_bar->isEnabled() && isVisible()) e_bar->setFocus();
}

void TouchSaleWindow::showMessage(const QString& text, int colour, bool blinking) {
    lineList_->showMessage(text, colour, blinking);
}

void TouchSaleWindow::showPending() {
    lineList_->showPending(session.PendingQuantity);
}

std::optional<sale::Bill> TouchSaleWindow::readBill(touch::BillFigures& figures, QString& name) {
    // Every figure from the current bill, so that switching bills never
    // leaves another bill's figures behind.
    const sale::Bill bill = session.bill();
    // No bill, or an empty bills dataset, gives nullopt and leaves the figures and name as the
    // caller made them.
    if (!bill.exists() || posmodule.CURRFAC->isEmpty()) return std::nullopt;
    figures.vat = bill.vat();
    figures.total = bill.total();
    name = bill.name();
    return bill;
}

void TouchSaleWindow::showFigures(const touch::BillFigures& figures, const QString& name) {
    lineList_->showFigures(figures);
    lname->setText(name);
    // The name label blinks only while a name is shown.
    lname->setBlinking(!name.isEmpty());
}

void TouchSaleWindow::showBill() {
    touch::BillFigures figures;
    QString name;
    try {
        // On a failure, whatever was read before it is still shown, and the rest stays as
        // constructed.
        readBill(figures, name);
    } catch (const std::exception& e) {
        qWarning() << "bill display:" << e.what();
    }
    showFigures(figures, name);
}

void TouchSaleWindow::scheduleRefresh() {
    // The check leaves a refresh that is already pending as it is, instead of restarting the
    // timer.
    if (refreshTimer_ && !refreshTimer_->isActive()) refreshTimer_->start();
}

void TouchSaleWindow::refreshNow() {
    // Stopping the timer drops any refresh already scheduled, since this call covers it.
    if (refreshTimer_) refreshTimer_->stop();
    if (billStrip_) billStrip_->refresh();
    lineList_->refreshLines();
    showBill();
}

// ---------------------------------------------------------------------------
// The entry, the cards, the tiles and the lines

void TouchSaleWindow::e_barKeyDown() {
    const sale::EntryResult r = sale::enterCode(session, e_bar->text());
    // The field is cleared only when the entry result asks for it.
    if (r.clearField) e_bar->clear();
    backToEntry();
}

void TouchSaleWindow::tapCard(const QModelIndex& card) {
    if (cardButton_ == Qt::RightButton) return;  // the card menu opens instead
    try {
        if (card.isValid() && stock->isActive() && !stock->isEmpty()) {
            // The model row counts from 0 and the record number from 1, so the row is raised by
            // one.
            stock->setRecNo(card.row() + 1);
            sale::addCardLine(session, *stock);
        }
    } catch (const std::exception& e) {
        ui::show(Outcome::failed(QStringLiteral("The item could not be added."), e));
    }
    backToEntry();
}

void TouchSaleWindow::tapCategory(int category) {
    try {
        // An index outside the categories is ignored; tile i selects category record i + 1.
        if (categ->isActive() && category >= 0 && category < categ->recordCount())
            categ->setRecNo(category + 1);
    } catch (const std::exception& e) {
        qWarning() << "category:" << e.what();
    }
    backToEntry();
}

void TouchSaleWindow::goToCategoryEnd(bool last) {
    try {
        // true goes to the last category, false to the first; an empty or closed dataset is left
        // as it is.
        if (categ->isActive() && !categ->isEmpty()) last ? categ->last() : categ->first();
    } catch (const std::exception& e) {
        qWarning() << "categories:" << e.what();
    }
    backToEntry();
}

void TouchSaleWindow::tapLine(const QModelIndex& line) {
    try {
        if (line.isValid() && posmodule.items->isActive()) posmodule.items->setRecNo(line.row() + 1);
    } catch (const std::exception& e) {
        qWarning() << "line:" << e.what();
    }
    backToEntry();
}

void TouchSaleWindow::chooseBill(int bill) {
    // Strip index 0 is the session's bill 1. The outcome of the choice is shown, then the screen
    // is refreshed at once instead of waiting for the timer.
    ui::show(session.choose(bill + 1));
    refreshNow();
    backToEntry();
}

void TouchSaleWindow::ttttDBTableView1DblClick() {
    sale::changePrice(session);
    backToEntry();
}

// ---------------------------------------------------------------------------
// Commands

void TouchSaleWindow::RzLabel1Click() {
    sale::lineNotes(session);
}

void TouchSaleWindow::RzBitBtn15Click() {
    // The digit is the button's text as an integer; QString::toInt gives 0 for a text that is not
    // a number.
    if (auto* b = qobject_cast<QPushButton*>(sender())) sale::quantityKey(session, b->text().toInt());
    backToEntry();
}

void TouchSaleWindow::RzBitBtn2Click() {
    sale::quantityDialog(session);
    backToEntry();
}

void TouchSaleWindow::RzBitBtn19Click() {
    if (auto* b = qobject_cast<QPushButton*>(sender())) sale::gramKey(session, b->text());
    backToEntry();
}

void TouchSaleWindow::deleteCurrentLine() {
    sale::deleteLine(session);
    backToEntry();
}

void TouchSaleWindow::openInvoiceAfterPrint() {
    sale::openInvoiceAfterPrint(session);
    refreshNow();
}

void TouchSaleWindow::enterFromStockList() {
    // A chosen code takes the same path as typed input: it is put in the field, then entered.
    if (const auto code = sale::chooseFromStockList(posmodule)) {
        e_bar->setText(*code);
        e_barKeyDown();
    }
    backToEntry();
}

void TouchSaleWindow::enterFromBarcodeList() {
    if (const auto barcode = sale::chooseFromBarcodeList()) {
        e_bar->setText(*barcode);
        e_barKeyDown();
    }
    backToEntry();
}

void TouchSaleWindow::openDrawer() {
    sale::openDrawer(posmodule);
    backToEntry();
}

void TouchSaleWindow::designCard(bool refreshCards) {
    // The current card's ITEM is designed. The cards are reloaded only when designItem returned
    // true and the caller asked for it.
    if (stock->isActive() && !stock->isEmpty() &&
        sale::designItem(posmodule, (*stock)[QStringLiteral("ITEM")].asString()) && refreshCards) {
        try {
            stock->refresh();  // the cards show the item as designed
        } catch (const std::exception& e) {
            qWarning() << "item cards:" << e.what();
        }
    }
    backToEntry();
}

void TouchSaleWindow::ShowBarcode1Click() {
    ui::Question q;
    q.kind = QStringLiteral("selbar");
    q.caption = QStringLiteral("Select Barcode");
    ui::dialogs().ask(q);
    backToEntry();
}

bool TouchSaleWindow::userMayDesign(const char* where) const {
    try {
        // Without an open users dataset the right is refused. A read failure is logged with the
        // caller's `where` and also refuses the right.
        return posmodule.touser && posmodule.touser->isActive() &&
               users::hasRight(*posmodule.touser, QStringLiteral("UDESIGN"), users::Reading::YesNo);
    } catch (const std::exception& e) {
        qWarning().nospace() << where << ", UDESIGN: " << e.what();
    }
    return false;
}

// ---------------------------------------------------------------------------
// Menus

QMenu* TouchSaleWindow::newMenu(const char* name) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

QAction* TouchSaleWindow::newMenuAction(QMenu* menu, const char* name, const QString& caption,
                                        const QKeySequence& keys) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    // The action is added to the window too, because a shortcut works only on an action of a
    // visible widget, and the menu is mostly closed. WindowShortcut limits it to this dialog.
    if (!keys.isEmpty()) {
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    return action;
}

void TouchSaleWindow::popUpMenu1On(std::initializer_list<QWidget*> widgets) {
    for (QWidget* w : widgets) {
        // Each widget opens the shared PopupMenu1 where it was right-clicked; exec blocks until
        // the menu closes, and focus then goes back to the entry field.
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint& at) {
            PopupMenu1->exec(w->mapToGlobal(at));
            backToEntry();
        });
    }
}
