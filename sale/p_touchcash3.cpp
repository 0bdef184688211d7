#include "sale/p_touchcash3.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "data/dataset.h"
#include "data/p_posmodule.h"
#include "data/users.h"
#include "platform/dialogs.h"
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

Tf_touchcash3* f_touchcash3 = nullptr;

namespace touchcash3 {

Money PendingQuantity;

namespace {

// Colours as the settings store them: 0x00BBGGRR.
QColor tColor(int c) {
    return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
}

constexpr int kCardColour = 16770764;  // a category without a colour of its own

}  // namespace
}  // namespace touchcash3

// ---------------------------------------------------------------------------
// Creation

Tf_touchcash3::Tf_touchcash3(Tposmodule& module, QWidget* parent)
    : QDialog(parent),
      posmodule(module),
      session(module, touchcash3::PendingQuantity, customerPoints_, sale::BillKind::MultiPrice) {
    setObjectName(QStringLiteral("f_touchcash3"));
    setWindowTitle(QStringLiteral("Cash Invoice"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    f_touchcash3 = this;

    cards = sale::makeMultiPriceCards(module, this);
    categ = cards.categ;
    stock = cards.stock;
    locstock = cards.locstock;
    loccateg = cards.loccateg;

    session.entry = sale::EntryOptions::multiPrice();
    session.commands = sale::CommandOptions::multiPrice();
    session.totalsOptions.pointsAndQuantity = false;
    session.priceLevel = [this] { return sale::priceLevelOf(Cbprice ? Cbprice->currentText() : QString()); };
    session.onMessage = [this](const QString& text, int colour, bool blinking) {
        showMessage(text, colour, blinking);
    };
    session.onPending = [this] { showPending(); };
    session.onTotals = [this](const sale::TouchTotals&) { showBill(); };
    // Enter on an empty field opens no payment here.
    session.onEmptyEnter = [] {};

    buildLayout();
    buildMenus();

    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(0);
    connect(refreshTimer_, &QTimer::timeout, this, &Tf_touchcash3::refreshNow);
    for (Dataset* d : {module.CURRFAC, module.items}) {
        connect(d, &Dataset::rowsChanged, this, &Tf_touchcash3::scheduleRefresh);
        connect(d, &Dataset::scrolled, this, &Tf_touchcash3::scheduleRefresh);
        connect(d, &Dataset::rowChanged, this, &Tf_touchcash3::scheduleRefresh);
    }
    connect(categ, &Dataset::opened, this, &Tf_touchcash3::refreshCategories);
    connect(categ, &Dataset::scrolled, this, &Tf_touchcash3::refreshCategories);
    connect(loccateg, &Dataset::opened, this, [this] {
        categoryCaptions_ = sale::categoryCaptions(*loccateg);
        refreshCategories();
    });
}

Tf_touchcash3::~Tf_touchcash3() {
    if (f_touchcash3 == this) f_touchcash3 = nullptr;
    sale::closeMultiPriceCards(cards);
}

void Tf_touchcash3::buildLayout() {
    setFont(ui::theme::font(14));
    // The window's own ground through its palette: a style sheet here would
    // reach every dialog the screen opens.
    QPalette ground = palette();
    ground.setColor(QPalette::Window, ui::theme::kScreen);
    setPalette(ground);
    setAutoFillBackground(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(4);

    // Top strip: the open bills.
    billStrip_ = new touch::BillStrip(posmodule.CURRFAC, this);
    DBCtrlGrid1 = billStrip_->grid();
    billStrip_->navigator()->hide();
    connect(billStrip_, &touch::BillStrip::billTapped, this, &Tf_touchcash3::DBCtrlGrid1Click);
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
    lines.vatCaption = QStringLiteral("Vat ");
    lines.totalCaption = QStringLiteral("Net : ");
    lines.discountCaption = QStringLiteral("Dics%");
    lineList_ = new touch::LineList(posmodule.items, this, lines);
    e_bar = lineList_->e_bar;
    plabel = lineList_->plabel;
    lqty = lineList_->lqty;
    tttt = lineList_->tttt;
    RzLabel1 = lineList_->RzLabel1;
    RzLabel2 = lineList_->RzLabel2;
    lname = lineList_->lname;
    lvat = lineList_->lvat;
    ltotal = lineList_->ltotal;
    cbsp = lineList_->cbsp;
    cbsp->hide();
    lineList_->RzBitBtn24->hide();
    Cbprice = new QComboBox(lineList_);
    Cbprice->setObjectName(QStringLiteral("Cbprice"));
    Cbprice->setEditable(true);
    Cbprice->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    Cbprice->setToolTip(QStringLiteral("Price Category"));
    Cbprice->setFocusPolicy(Qt::ClickFocus);
    if (auto* entryRow = qobject_cast<QBoxLayout*>(lineList_->layout()->itemAt(0)->layout()))
        entryRow->addWidget(Cbprice);
    connect(Cbprice, &QComboBox::currentTextChanged, this, &Tf_touchcash3::CbpriceChange);
    e_bar->installEventFilter(this);
    middle->addWidget(lineList_);
    connect(RzLabel1, &touch::VerticalLabel::clicked, this, &Tf_touchcash3::RzLabel1Click);
    connect(RzLabel2, &touch::VerticalLabel::clicked, this, &Tf_touchcash3::RzLabel2Click);
    connect(tttt, &QTableView::clicked, this, [this](const QModelIndex& i) {
        try {
            if (i.isValid() && posmodule.items->isActive()) posmodule.items->setRecNo(i.row() + 1);
        } catch (const std::exception& e) {
            qWarning() << "line:" << e.what();
        }
        backToEntry();
    });
    connect(tttt, &QTableView::doubleClicked, this, [this] { ttttDBTableView1DblClick(); });

    // The keys: "1" to "9", the quantity keypad and the delete key, with the
    // gram keys beside them (one column would make keys too small to tap).
    keypad_ = new touch::QuantityKeypad(this);
    digitKeys = keypad_->digits;
    RzBitBtn2 = keypad_->quantity;
    RzBitBtn16 = keypad_->deleteLine;
    for (QPushButton* b : digitKeys) connect(b, &QPushButton::clicked, this, &Tf_touchcash3::RzBitBtn15Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &Tf_touchcash3::RzBitBtn2Click);
    connect(RzBitBtn16, &QPushButton::clicked, this, &Tf_touchcash3::RzBitBtn16Click);
    middle->addWidget(keypad_);
    grams_ =
        new touch::GramKeys(this, {QStringLiteral("100 g"), QStringLiteral("200 g"), QStringLiteral("300 g"),
                                   QStringLiteral("400 g"), QStringLiteral("500 g")});
    gramKeys = grams_->keys;
    for (QPushButton* b : gramKeys) connect(b, &QPushButton::clicked, this, &Tf_touchcash3::RzBitBtn19Click);
    middle->addWidget(grams_);

    // Centre: the item cards, with the item's VAT beside the price.
    cards_ = new touch::ItemCards(stock, this);
    cards_->model()->setSecondColumn(QStringLiteral("VAT"));
    cards_->navigator()->hide();
    cxGrid1 = cards_->view();
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1DBCardView1 = cards_->model();
    cxGrid1DBCardView1->setObjectName(QStringLiteral("cxGrid1DBCardView1"));
    cxGrid1->viewport()->installEventFilter(this);
    connect(cxGrid1, &QListView::clicked, this, &Tf_touchcash3::cxGrid1DBCardView1CellClick);
    connect(cxGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex i = cxGrid1->indexAt(at);
        if (i.isValid() && stock->isActive()) stock->setRecNo(i.row() + 1);
        PopupMenu2->exec(cxGrid1->viewport()->mapToGlobal(at));
        backToEntry();
    });
    middle->addWidget(cards_, 1);
    root->addLayout(middle, 1);

    // Bottom strip: the category cards, in their items' colour.
    tiles_ = new touch::CategoryTiles(categ, this);
    cxGrid2 = tiles_;
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    tiles_->caption = [this](int row) {
        const QString category =
            categ->valueAt(row, categ->fieldByName(QStringLiteral("category")).index()).toString();
        return categoryCaptions_.value(category, category);
    };
    tiles_->colour = [this](int row) -> std::optional<QColor> {
        const db::Value c = categ->valueAt(row, categ->fieldByName(QStringLiteral("mycolor")).index());
        const int colour = c.isNull() || c.toInt() == 0 ? touchcash3::kCardColour : int(c.toInt());
        return touchcash3::tColor(colour);
    };
    connect(tiles_, &touch::CategoryTiles::tileTapped, this, &Tf_touchcash3::cxGridDBCardView1Click);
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
    auto add = [this](QMenu* menu, QAction*& action, const char* name, const QString& caption,
                      const QKeySequence& keys, void (Tf_touchcash3::*slot)()) {
        action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        if (!keys.isEmpty()) {
            action->setShortcut(keys);
            action->setShortcutContext(Qt::WindowShortcut);
            addAction(action);
        }
        connect(action, &QAction::triggered, this, slot);
    };
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    add(PopupMenu1, OpenInvoiceAfterPrint1, "OpenInvoiceAfterPrint1",
        QStringLiteral("Open Invoice After Print"), {}, &Tf_touchcash3::OpenInvoiceAfterPrint1Click);
    add(PopupMenu1, N1, "N1", QStringLiteral("Items List"), QKeySequence(Qt::Key_F2),
        &Tf_touchcash3::N1Click);
    for (QWidget* w : std::initializer_list<QWidget*>{this, RzPanel1, e_bar}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint& at) {
            PopupMenu1->exec(w->mapToGlobal(at));
            backToEntry();
        });
    }

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    add(PopupMenu2, Design1, "Design1", QStringLiteral("Design"), {}, &Tf_touchcash3::Design1Click);
    add(PopupMenu2, OpenDrawer1, "OpenDrawer1", QStringLiteral("Open Drawer"), QKeySequence(Qt::Key_F3),
        &Tf_touchcash3::OpenDrawer1Click);
    add(PopupMenu2, ShowBarcode1, "ShowBarcode1", QStringLiteral("Show Barcode"), {},
        &Tf_touchcash3::ShowBarcode1Click);
}

// ---------------------------------------------------------------------------
// Showing and closing

void Tf_touchcash3::FormShow() {
    // Every showing starts at the first price level.
    Cbprice->setCurrentText(QStringLiteral("1"));
    const Outcome opened = sale::openMultiPriceCards(posmodule, cards);
    if (!opened) {
        // The till still sells by code and barcode without its cards.
        qWarning() << "multi-price cards:" << opened.text();
        showMessage(QStringLiteral("No item cards: %1").arg(opened.error()), sale::kRed, false);
    }
    bool design = false;
    try {
        design = posmodule.touser && posmodule.touser->isActive() &&
                 users::hasRight(*posmodule.touser, QStringLiteral("UDESIGN"), users::Reading::YesNo);
    } catch (const std::exception& e) {
        qWarning() << "multi-price, UDESIGN:" << e.what();
    }
    storeOn_ = design;
    if (storeOn_) {
        toushview.add(cxGrid1);
        toushview.add(cxGrid2);
        toushview.restore();
    }
    layoutForSize();
    refreshCategories();
    showPending();
    RzDBGrid1Exit();
    refreshNow();
}

void Tf_touchcash3::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
    backToEntry();
}

void Tf_touchcash3::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    layoutForSize();
}

void Tf_touchcash3::layoutForSize() {
    if (!lineList_) return;
    // Designed for 1280 x 719; larger screens get larger keys and text.
    const double k = std::clamp(std::min(width() / 1280.0, height() / 719.0), 1.0, 1.6);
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
        Cbprice->setStyleSheet(
            QStringLiteral("QComboBox { background: white; color: #1b222b; padding: 2px 4px; }"
                           "QComboBox QAbstractItemView { background: white; color: #1b222b; }"
                           "QComboBox QAbstractItemView::item { min-height: %1px; }")
                .arg(qRound(44 * k)));
        cxGrid2->setFixedHeight(qRound(93 * k));
    }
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
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            e_barKeyDown();
            return true;
        }
    }
    if (cxGrid1 && watched == cxGrid1->viewport() && e->type() == QEvent::MouseButtonPress)
        cardButton_ = static_cast<QMouseEvent*>(e)->button();
    return QDialog::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------
// Showing the bill

void Tf_touchcash3::showMessage(const QString& text, int colour, bool blinking) {
    lineList_->showMessage(text, colour, blinking);
}

void Tf_touchcash3::showPending() {
    lineList_->showPending(touchcash3::PendingQuantity);
}

void Tf_touchcash3::showBill() {
    touch::BillFigures figures;
    QString name;
    try {
        const sale::Bill bill = session.bill();
        if (bill.exists() && !posmodule.CURRFAC->isEmpty()) {
            figures.vat = bill.vat();
            figures.total = bill.total();
            name = bill.name();
        }
    } catch (const std::exception& e) {
        qWarning() << "bill display:" << e.what();
    }
    lineList_->showFigures(figures);
    lname->setText(name);
    lname->setBlinking(!name.isEmpty());
}

void Tf_touchcash3::scheduleRefresh() {
    if (refreshTimer_ && !refreshTimer_->isActive()) refreshTimer_->start();
}

void Tf_touchcash3::refreshNow() {
    if (refreshTimer_) refreshTimer_->stop();
    billStrip_->refresh();
    lineList_->refreshLines();
    showBill();
}

void Tf_touchcash3::refreshCategories() {
    tiles_->refresh(1, touchcash3::tColor(touchcash3::kCardColour), Qt::black, scale_ > 0 ? scale_ : 1.0);
}

void Tf_touchcash3::backToEntry() {
    if (e_bar && e_bar->isEnabled() && isVisible()) e_bar->setFocus();
}

// ---------------------------------------------------------------------------
// The totals, the entry and the cards

void Tf_touchcash3::RzDBGrid1Exit() {
    session.totals();
}

void Tf_touchcash3::runEntry(const QString& text) {
    const sale::EntryResult r = sale::enterCode(session, text);
    if (r.clearField) e_bar->clear();
}

void Tf_touchcash3::e_barKeyDown() {
    runEntry(e_bar->text());
    backToEntry();
}

void Tf_touchcash3::cxGrid1DBCardView1CellClick(const QModelIndex& card) {
    if (cardButton_ == Qt::RightButton) return;  // the card menu opens instead
    try {
        if (card.isValid() && stock->isActive() && !stock->isEmpty()) {
            stock->setRecNo(card.row() + 1);
            sale::addCardLine(session, *stock);
        }
    } catch (const std::exception& e) {
        ui::show(Outcome::failed(QStringLiteral("The item could not be added."), e));
    }
    backToEntry();
}

void Tf_touchcash3::DBCtrlGrid1Click(int bill) {
    // The bill becomes this till's only when no other till works on it.
    ui::show(session.choose(bill + 1));
    refreshNow();
    backToEntry();
}

void Tf_touchcash3::cxGridDBCardView1Click(int category) {
    try {
        if (categ->isActive() && category >= 0 && category < categ->recordCount())
            categ->setRecNo(category + 1);
    } catch (const std::exception& e) {
        qWarning() << "category:" << e.what();
    }
    backToEntry();
}

void Tf_touchcash3::ttttDBTableView1DblClick() {
    sale::changePrice(session);
    backToEntry();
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
    if (sale::mayLeaveMultiPrice(session))
        accept();
    else
        backToEntry();
}

void Tf_touchcash3::btnclose1Click() {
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
    RzDBGrid1Exit();
    refreshNow();
    backToEntry();
}

void Tf_touchcash3::RzLabel1Click() {
    sale::lineNotes(session);
}

void Tf_touchcash3::RzLabel2Click() {
    sale::toggleBooking(session);
}

void Tf_touchcash3::RzBitBtn15Click() {
    if (auto* b = qobject_cast<QPushButton*>(sender())) sale::quantityKey(session, b->text().toInt());
    backToEntry();
}

void Tf_touchcash3::RzBitBtn2Click() {
    sale::quantityDialog(session);
    backToEntry();
}

void Tf_touchcash3::RzBitBtn19Click() {
    if (auto* b = qobject_cast<QPushButton*>(sender())) sale::gramKey(session, b->text());
    backToEntry();
}

void Tf_touchcash3::RzBitBtn16Click() {
    sale::deleteLine(session);
    backToEntry();
}

void Tf_touchcash3::OpenInvoiceAfterPrint1Click() {
    sale::openInvoiceAfterPrint(session);
    refreshNow();
    backToEntry();
}

void Tf_touchcash3::N1Click() {
    if (const auto code = sale::chooseFromStockList(posmodule)) {
        e_bar->setText(*code);
        runEntry(*code);
    }
    backToEntry();
}

void Tf_touchcash3::Design1Click() {
    if (stock->isActive() && !stock->isEmpty())
        sale::designItem(posmodule, (*stock)[QStringLiteral("ITEM")].asString());
    backToEntry();
}

void Tf_touchcash3::OpenDrawer1Click() {
    sale::openDrawer(posmodule);
    backToEntry();
}

void Tf_touchcash3::ShowBarcode1Click() {
    ui::Question q;
    q.kind = QStringLiteral("selbar");
    q.caption = QStringLiteral("Select Barcode");
    ui::dialogs().ask(q);
    backToEntry();
}
