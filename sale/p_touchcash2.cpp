#include "sale/p_touchcash2.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QKeyEvent>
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
#include "data/linearith.h"
#include "data/moduleevents.h"
#include "data/p_posmodule.h"
#include "data/users.h"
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

Tf_touchcash2* f_touchcash2 = nullptr;

namespace touchcash2 {

Money PendingQuantity;
Money CustomerPointBalance;

namespace {

// Colours as the settings store them: 0x00BBGGRR.
QColor tColor(int c) {
    return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
}

constexpr int kTileColour = 4539717;  // the category tiles

}  // namespace
}  // namespace touchcash2

using namespace touchcash2;

// ---------------------------------------------------------------------------
// Creation

Tf_touchcash2::Tf_touchcash2(Tposmodule& module, QWidget* parent)
    : QDialog(parent),
      posmodule(module),
      session(module, touchcash2::PendingQuantity, touchcash2::CustomerPointBalance) {
    setObjectName(QStringLiteral("f_touchcash2"));
    setWindowTitle(QStringLiteral("Cash Invoice"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    f_touchcash2 = this;

    const touch::CardQueries cardQueries = touch::makeCardQueries(module, this);
    categ = cardQueries.categ;
    stock = cardQueries.stock;
    locstock = cardQueries.locstock;
    loccateg = cardQueries.loccateg;

    Query1 = new Dataset(QStringLiteral("Query1"), this);
    Query1->setConnection(&module.pos());
    Query1->setSql(
        {QStringLiteral("select max(clc) from items "),
         QStringLiteral("where PRN<>'True' AND PRN<>'BOOK'  and myprn is not null and myprn<>''")});
    Query1->setReadOnly(true);

    session.onMessage = [this](const QString& text, int colour, bool blinking) {
        showMessage(text, colour, blinking);
    };
    session.onPending = [this] { showPending(); };
    session.onTotals = [this](const sale::TouchTotals& t) { showTotals(t); };
    session.onEmptyEnter = [this] { RzBitBtn6Click(); };

    buildLayout();
    buildMenus();
    FormCreate();

    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(0);
    connect(refreshTimer_, &QTimer::timeout, this, &Tf_touchcash2::refreshNow);
    for (Dataset* d : {module.CURRFAC, module.items}) {
        connect(d, &Dataset::rowsChanged, this, &Tf_touchcash2::scheduleRefresh);
        connect(d, &Dataset::scrolled, this, &Tf_touchcash2::scheduleRefresh);
        connect(d, &Dataset::rowChanged, this, &Tf_touchcash2::scheduleRefresh);
    }
    connect(categ, &Dataset::opened, this, &Tf_touchcash2::refreshCategories);
    connect(categ, &Dataset::scrolled, this, &Tf_touchcash2::refreshCategories);

    // The line arithmetic reads the "SP" box while the screen is open.
    // The session holds the box's state (set when it is toggled).
    lineArithmeticHooks().specialPriceTicked = [this] { return session.specialPrice; };
    moduleWindowHooks().touchCashSpecialPrice = [this] { return session.specialPrice; };
}

Tf_touchcash2::~Tf_touchcash2() {
    lineArithmeticHooks().specialPriceTicked = [] { return false; };
    moduleWindowHooks().touchCashSpecialPrice = {};
    if (f_touchcash2 == this) f_touchcash2 = nullptr;
    for (Dataset* d : {stock, categ, loccateg, locstock, Query1}) sale::closeQuietly(*d);
}

void Tf_touchcash2::FormCreate() {
    try {
        if (!posmodule.CONFIGS->isActive()) posmodule.CONFIGS->open();
    } catch (const std::exception& e) {
        qDebug() << "settings:" << e.what();
    }
    touchcash2::CustomerPointBalance = Money();
}

void Tf_touchcash2::buildLayout() {
    setFont(ui::theme::font(14));
    // The window's own ground through its palette: a style sheet here would
    // reach every dialog the screen opens.
    QPalette ground = palette();
    ground.setColor(QPalette::Window, ui::theme::kScreen);
    setPalette(ground);
    setAutoFillBackground(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 0);
    root->setSpacing(4);

    // Top strip: the open cash bills.
    billStrip_ = new touch::BillStrip(posmodule.CURRFAC, this);
    DBCtrlGrid1 = billStrip_->grid();
    DBNavigator2 = billStrip_->navigator();
    connect(billStrip_, &touch::BillStrip::billTapped, this, &Tf_touchcash2::DBCtrlGrid1Click);
    connect(billStrip_, &touch::BillStrip::cardEndTapped, this, [this](bool last) {
        if (sDBCardView1->rowCount() > 0)
            s->scrollTo(sDBCardView1->index(last ? sDBCardView1->rowCount() - 1 : 0));
        backToEntry();
    });
    root->addWidget(billStrip_);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(4);

    // Left column: entry, messages, lines, totals.
    lineList_ = new touch::LineList(posmodule.items, this);
    e_bar = lineList_->e_bar;
    plabel = lineList_->plabel;
    lqty = lineList_->lqty;
    tttt = lineList_->tttt;
    ttttDBTableView1 = lineList_->ttttDBTableView1;
    RzLabel1 = lineList_->RzLabel1;
    RzLabel2 = lineList_->RzLabel2;
    RzBitBtn24 = lineList_->RzBitBtn24;
    footerCount = lineList_->footerCount;
    footerQty = lineList_->footerQty;
    footerTotal = lineList_->footerTotal;
    mylqty = lineList_->mylqty;
    lvat = lineList_->lvat;
    ltotal = lineList_->ltotal;
    lname = lineList_->lname;
    lmyprn = lineList_->lmyprn;
    Image1 = lineList_->Image1;
    cbsp = lineList_->cbsp;
    middle->addWidget(lineList_);
    connectLineList();

    // Quantity keypad and gram keys.
    auto* pad = new touch::QuantityKeypad(this);
    keypad = pad;
    RzBitBtn22 = pad->ten;
    digitKeys = pad->digits;
    RzBitBtn2 = pad->quantity;
    RzBitBtn16 = pad->deleteLine;
    for (QPushButton* b : digitKeys) connect(b, &QPushButton::clicked, this, &Tf_touchcash2::RzBitBtn15Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &Tf_touchcash2::RzBitBtn2Click);
    connect(RzBitBtn16, &QPushButton::clicked, this, &Tf_touchcash2::RzBitBtn16Click);
    middle->addWidget(keypad);
    auto* grams = new touch::GramKeys(this);
    RzPanel10 = grams;
    gramKeys = grams->keys;
    for (QPushButton* b : gramKeys) connect(b, &QPushButton::clicked, this, &Tf_touchcash2::RzBitBtn19Click);
    middle->addWidget(RzPanel10);

    // Centre: item cards.
    cards_ = new touch::ItemCards(stock, this);
    s = cards_->view();
    sDBCardView1 = cards_->model();
    DBNavigator1 = cards_->navigator();
    connectCards();
    middle->addWidget(cards_, 1);

    // Right column: the commands.
    commands_ = new touch::CommandColumn(this);
    btnexit = commands_->add("btnexit", QStringLiteral("Dine In /\nTake Away"));
    RzBitBtn8 = commands_->add("RzBitBtn8", QStringLiteral("Void"));
    RzBitBtn3 = commands_->add("RzBitBtn3", QStringLiteral("Discount"));
    RzBitBtn4 = commands_->add("RzBitBtn4", QStringLiteral("Contact Info"));
    RzBitBtn29 = commands_->add("RzBitBtn29", QStringLiteral("Sales Man"));
    btnclose1 = commands_->add("btnclose1", QStringLiteral("Cash && Print"));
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
    tiles_ = new touch::CategoryTiles(categ, this);
    DBCtrlGrid2 = tiles_;
    categoryTiles = tiles_->group();
    connect(tiles_, &touch::CategoryTiles::tileTapped, this, &Tf_touchcash2::DBCtrlGrid2Click);
    root->addWidget(DBCtrlGrid2);

    statusBar_ = new touch::TouchStatusBar(this);
    StatusBar1 = statusBar_;
    sbClock = statusBar_->sbClock;
    sbUser = statusBar_->sbUser;
    us = statusBar_->us;
    sbSalesMan = statusBar_->sbSalesMan;
    root->addWidget(StatusBar1);
}

void Tf_touchcash2::connectLineList() {
    e_bar->installEventFilter(this);
    connect(RzLabel1, &touch::VerticalLabel::clicked, this, &Tf_touchcash2::RzLabel1Click);
    connect(RzLabel2, &touch::VerticalLabel::clicked, this, &Tf_touchcash2::RzLabel2Click);
    connect(RzBitBtn24, &QPushButton::clicked, this, &Tf_touchcash2::RzBitBtn24Click);
    connect(tttt, &QTableView::clicked, this, [this](const QModelIndex& i) {
        try {
            if (i.isValid() && posmodule.items->isActive()) posmodule.items->setRecNo(i.row() + 1);
        } catch (const std::exception& e) {
            qWarning() << "line:" << e.what();
        }
        backToEntry();
    });
    connect(tttt, &QTableView::doubleClicked, this, [this] { ttttDBTableView1DblClick(); });
    connect(cbsp, &QCheckBox::toggled, this, [this](bool on) {
        session.specialPrice = on;
        backToEntry();
    });
}

void Tf_touchcash2::connectCards() {
    s->viewport()->installEventFilter(this);
    connect(s, &QListView::clicked, this, &Tf_touchcash2::sDBCardView1CellClick);
    connect(s, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex i = s->indexAt(at);
        if (i.isValid() && stock->isActive()) stock->setRecNo(i.row() + 1);
        PopupMenu2->exec(s->viewport()->mapToGlobal(at));
        backToEntry();
    });
    connect(cards_, &touch::ItemCards::categoryEndTapped, this, [this](bool last) {
        try {
            if (categ->isActive() && !categ->isEmpty()) last ? categ->last() : categ->first();
        } catch (const std::exception& e) {
            qWarning() << "categories:" << e.what();
        }
        backToEntry();
    });
}

void Tf_touchcash2::connectCommands() {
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
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto add = [this](QMenu* menu, QAction*& action, const char* name, const QString& caption,
                      const QKeySequence& keys, void (Tf_touchcash2::*slot)()) {
        action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        if (!keys.isEmpty()) {
            action->setShortcut(keys);
            action->setShortcutContext(Qt::WindowShortcut);
            addAction(action);
        }
        connect(action, &QAction::triggered, this, slot);
    };
    add(PopupMenu1, OpenInvoiceAfterPrint1, "OpenInvoiceAfterPrint1",
        QStringLiteral("Open Invoice After Print"), {}, &Tf_touchcash2::OpenInvoiceAfterPrint1Click);
    add(PopupMenu1, N1, "N1", QStringLiteral("Items List"), QKeySequence(Qt::Key_F2),
        &Tf_touchcash2::N1Click);
    add(PopupMenu1, N01, "N01", QStringLiteral("Void Current Item"), QKeySequence(Qt::Key_F9),
        &Tf_touchcash2::N01Click);
    add(PopupMenu1, ExcludeVat1, "ExcludeVat1", QStringLiteral("Exclude Vat"),
        QKeySequence(Qt::CTRL | Qt::Key_V), &Tf_touchcash2::ExcludeVat1Click);
    add(PopupMenu1, Barcodeslist1, "Barcodeslist1", QStringLiteral("Barcodes list"), QKeySequence(Qt::Key_F1),
        &Tf_touchcash2::Barcodeslist1Click);
    add(PopupMenu1, DeleteTheLasttransaction2, "DeleteTheLasttransaction2",
        QStringLiteral("Delete The Last transaction"), QKeySequence(Qt::Key_F6),
        &Tf_touchcash2::DeleteTheLasttransaction2Click);
    add(PopupMenu1, OpenDrawer2, "OpenDrawer2", QStringLiteral("Open Drawer"), QKeySequence(Qt::Key_F3),
        &Tf_touchcash2::OpenDrawer2Click);
    for (QWidget* w : std::initializer_list<QWidget*>{this, commands_, tttt}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint& at) {
            PopupMenu1->exec(w->mapToGlobal(at));
            backToEntry();
        });
    }

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    add(PopupMenu2, Design1, "Design1", QStringLiteral("Design"), {}, &Tf_touchcash2::Design1Click);
    add(PopupMenu2, ShowBarcode1, "ShowBarcode1", QStringLiteral("Show Barcode"), {},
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
    if (rows > 2) DBCtrlGrid2->setFixedHeight(rows * 50);
    refreshCategories();
    RzPanel10->setVisible(posmodule.settingInt(QStringLiteral("GRAMME")) != 1);
    const QString logo = report::locateReportFile(QStringLiteral("POS.jpg"));
    if (!logo.isEmpty()) Image1->setPixmap(QPixmap(logo));
    lmyprn->setText(posmodule.setting(QStringLiteral("MYPRN")));
    sbUser->setText(posmodule.CurrentUserName);
    showPending();
    RzDBGrid1Exit();
    refreshNow();
}

void Tf_touchcash2::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
    backToEntry();
}

void Tf_touchcash2::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    layoutForSize();
}

void Tf_touchcash2::layoutForSize() {
    if (!lineList_) return;
    // Designed for 1280 x 719; larger screens get larger keys and text.
    const double k = std::clamp(std::min(width() / 1280.0, height() / 719.0), 1.0, 1.6);
    const int leftWidth = qRound(width() / 4.0);
    if (!qFuzzyCompare(k, scale_) || leftWidth != lineList_->width()) {
        scale_ = k;
        // The left column is a quarter of the window; the cards share the rest.
        lineList_->setFixedWidth(leftWidth);
        lineList_->applyScale(k, leftWidth >= 300);
        billStrip_->applyScale(k);
        commands_->applyScale(k);
        static_cast<touch::QuantityKeypad*>(keypad)->applyScale(k);
        static_cast<touch::GramKeys*>(RzPanel10)->applyScale(k);
        cards_->applyScale(k);
        statusBar_->applyScale(k);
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

void Tf_touchcash2::showMessage(const QString& text, int colour, bool blinking) {
    lineList_->showMessage(text, colour, blinking);
}

void Tf_touchcash2::showPending() {
    lineList_->showPending(touchcash2::PendingQuantity);
}

void Tf_touchcash2::showTotals(const sale::TouchTotals&) {
    // The totals routine has written the bill: show it as it now stands.
    showBill();
}

void Tf_touchcash2::showBill() {
    // Every figure from the current bill and its lines, so that switching
    // bills in the strip never leaves another bill's figures behind.
    touch::BillFigures figures;
    Money second;
    QString salesMan, name;
    try {
        const sale::Bill bill = session.bill();
        if (bill.exists() && !posmodule.CURRFAC->isEmpty()) {
            figures.vat = bill.vat();
            figures.total = bill.total();
            second = bill.totalInSecondCurrency();
            salesMan = bill.extraNote();
            name = bill.name();
        }
        figures.units = sale::sumLines(sale::readTouchLines(*posmodule.items)).allQty;
    } catch (const std::exception& e) {
        qWarning() << "bill display:" << e.what();
    }
    lineList_->showFigures(figures);
    lname->setText(name);
    lname->setBlinking(!name.isEmpty());
    statusBar_->showSecondCurrency(second);
    sbSalesMan->setText(salesMan);
}

void Tf_touchcash2::scheduleRefresh() {
    if (refreshTimer_ && !refreshTimer_->isActive()) refreshTimer_->start();
}

void Tf_touchcash2::refreshNow() {
    if (refreshTimer_) refreshTimer_->stop();
    billStrip_->refresh();
    lineList_->refreshLines();
    showBill();
}

void Tf_touchcash2::refreshCategories() {
    QColor back = tColor(kTileColour), ink = Qt::white;
    try {
        if (!posmodule.setting(QStringLiteral("CATCOLOR")).isEmpty())
            back = tColor(int(posmodule.settingMoney(QStringLiteral("CATCOLOR")).roundToInt()));
        if (!posmodule.setting(QStringLiteral("CATFONTCOLOR")).isEmpty())
            ink = tColor(int(posmodule.settingMoney(QStringLiteral("CATFONTCOLOR")).roundToInt()));
    } catch (const std::exception& e) {
        qWarning() << "category colours:" << e.what();
    }
    tiles_->refresh(posmodule.settingInt(QStringLiteral("CATCOL")), back, ink, scale_ > 0 ? scale_ : 1.0);
}

void Tf_touchcash2::backToEntry() {
    if (e_bar && e_bar->isEnabled() && isVisible()) e_bar->setFocus();
}

void Tf_touchcash2::setPanelsEnabled(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{keypad, s, RzPanel10, commands_})
        if (w) w->setEnabled(on);
}

// ---------------------------------------------------------------------------
// The totals and the entry

void Tf_touchcash2::RzDBGrid1Exit() {
    session.totals();
    sale::closeQuietly(*Query1);
    backToEntry();
}

void Tf_touchcash2::e_barKeyDown() {
    const QString text = e_bar->text();
    const sale::EntryResult r = sale::enterCode(session, text);
    if (r.clearField) e_bar->clear();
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
                ExcludeVat1Click();
                return true;
            }
            if (e->type() == QEvent::KeyPress && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
                e_barKeyDown();
                return true;
            }
        }
    }
    if (s && watched == s->viewport() && e->type() == QEvent::MouseButtonPress)
        cardButton_ = static_cast<QMouseEvent*>(e)->button();
    return QDialog::eventFilter(watched, e);
}

void Tf_touchcash2::sDBCardView1CellClick(const QModelIndex& card) {
    if (cardButton_ == Qt::RightButton) return;  // the card menu opens instead
    try {
        if (card.isValid() && stock->isActive() && !stock->isEmpty()) {
            stock->setRecNo(card.row() + 1);
            sale::addCardLine(session, *stock);
        }
    } catch (const std::exception& e) {
        qWarning() << "card tap:" << e.what();
    }
    backToEntry();
}

void Tf_touchcash2::DBCtrlGrid1Click(int bill) {
    // The bill becomes this till's only when no other till works on it.
    ui::show(session.choose(bill + 1));
    refreshNow();
    backToEntry();
}

void Tf_touchcash2::DBCtrlGrid2Click(int category) {
    try {
        if (categ->isActive() && category >= 0 && category < categ->recordCount())
            categ->setRecNo(category + 1);
    } catch (const std::exception& e) {
        qWarning() << "category:" << e.what();
    }
    backToEntry();
}

void Tf_touchcash2::ttttDBTableView1DblClick() {
    sale::changePrice(session);
    backToEntry();
}

// ---------------------------------------------------------------------------
// Commands

void Tf_touchcash2::btnexitClick() {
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
    if (cashAndPrint)
        cashAndPrint(*this);
    else
        sale::notAvailable(QStringLiteral("Cash && Print"));
    backToEntry();
}

void Tf_touchcash2::RzBitBtn6Click() {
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
    setPanelsEnabled(false);
    e_bar->setEnabled(false);
    showMessage(QString(), sale::kLabelColour, false);
    bool ok = false;
    try {
        ok = showTender(*this);
        if (ok) btnclose1Click();
    } catch (const std::exception& e) {
        qWarning() << "tender:" << e.what();
    }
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

void Tf_touchcash2::RzLabel1Click() {
    sale::lineNotes(session);
}

void Tf_touchcash2::RzLabel2Click() {
    sale::freeByPoint(session);
}

void Tf_touchcash2::RzBitBtn15Click() {
    if (auto* b = qobject_cast<QPushButton*>(sender())) sale::quantityKey(session, b->text().toInt());
    backToEntry();
}

void Tf_touchcash2::RzBitBtn2Click() {
    sale::quantityDialog(session);
    backToEntry();
}

void Tf_touchcash2::RzBitBtn19Click() {
    if (auto* b = qobject_cast<QPushButton*>(sender())) sale::gramKey(session, b->text());
    backToEntry();
}

void Tf_touchcash2::RzBitBtn16Click() {
    sale::deleteLine(session);
    backToEntry();
}

void Tf_touchcash2::OpenInvoiceAfterPrint1Click() {
    sale::openInvoiceAfterPrint(session);
    refreshNow();
}

void Tf_touchcash2::N1Click() {
    if (posmodule.settingInt(QStringLiteral("MOB")) != 2) {
        if (const auto code = sale::chooseFromStockList(posmodule)) {
            e_bar->setText(*code);
            e_barKeyDown();
        }
    }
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
    if (const auto barcode = sale::chooseFromBarcodeList()) {
        e_bar->setText(*barcode);
        e_barKeyDown();
    }
    backToEntry();
}

void Tf_touchcash2::DeleteTheLasttransaction2Click() {
    if (sale::deleteLastTransaction(session)) backToEntry();
}

void Tf_touchcash2::OpenDrawer2Click() {
    sale::openDrawer(posmodule);
    backToEntry();
}

void Tf_touchcash2::Design1Click() {
    if (stock->isActive() && !stock->isEmpty() &&
        sale::designItem(posmodule, (*stock)[QStringLiteral("ITEM")].asString())) {
        try {
            stock->refresh();  // the cards show the item as designed
        } catch (const std::exception& e) {
            qWarning() << "item cards:" << e.what();
        }
    }
    backToEntry();
}

void Tf_touchcash2::ShowBarcode1Click() {
    ui::Question q;
    q.kind = QStringLiteral("selbar");
    q.caption = QStringLiteral("Select Barcode");
    ui::dialogs().ask(q);
    backToEntry();
}
