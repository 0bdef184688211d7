#include "sale/p_touchcash.h"

#include <QAction>
#include <QCheckBox>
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
#include "platform/report/report.h"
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
    return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
}

constexpr int kTileColour = 15791348;  // the category tiles, in black bold

}  // namespace
}  // namespace touchcash

// ---------------------------------------------------------------------------
// Creation

Tf_touchcash::Tf_touchcash(Tposmodule& module, QWidget* parent)
    : QDialog(parent),
      posmodule(module),
      session(module, touchcash::PendingQuantity, pointBalance_, sale::BillKind::Cash) {
    setObjectName(QStringLiteral("f_touchcash"));
    setWindowTitle(QStringLiteral("Cash Invoice"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::StrongFocus);
    f_touchcash = this;

    const touch::CardQueries cardQueries = touch::makeCardQueries(module, this);
    categ = cardQueries.categ;
    stock = cardQueries.stock;
    locstock = cardQueries.locstock;
    loccateg = cardQueries.loccateg;

    session.entry = sale::EntryOptions::itemMenu();
    session.commands = sale::CommandOptions::itemMenu();
    session.totalsOptions.pointsAndQuantity = false;
    session.onMessage = [this](const QString& text, int colour, bool blinking) {
        lineList_->showMessage(text, colour, blinking);
    };
    session.onPending = [this] { showPending(); };
    session.onTotals = [this](const sale::TouchTotals&) { showBill(); };
    // An empty code reaching the entry leaves as "Back" does.
    session.onEmptyEnter = [this] { btnbackClick(); };

    buildLayout();
    buildMenus();

    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(0);
    connect(refreshTimer_, &QTimer::timeout, this, &Tf_touchcash::refreshNow);
    for (Dataset* d : {module.CURRFAC, module.items}) {
        connect(d, &Dataset::rowsChanged, this, &Tf_touchcash::scheduleRefresh);
        connect(d, &Dataset::scrolled, this, &Tf_touchcash::scheduleRefresh);
        connect(d, &Dataset::rowChanged, this, &Tf_touchcash::scheduleRefresh);
    }
    connect(categ, &Dataset::opened, this, &Tf_touchcash::refreshCategories);
    connect(categ, &Dataset::scrolled, this, &Tf_touchcash::refreshCategories);
}

Tf_touchcash::~Tf_touchcash() {
    if (f_touchcash == this) f_touchcash = nullptr;
    touch::closeCardQueries({categ, stock, locstock, loccateg});
}

void Tf_touchcash::buildLayout() {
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
    lineList_ = new touch::LineList(posmodule.items, this, lines);
    e_bar = lineList_->e_bar;
    plabel = lineList_->plabel;
    lqty = lineList_->lqty;
    tttt = lineList_->tttt;
    RzLabel1 = lineList_->RzLabel1;
    RzLabel2 = lineList_->RzLabel2;
    RzBitBtn24 = lineList_->RzBitBtn24;
    lname = lineList_->lname;
    lvat = lineList_->lvat;
    ltotal = lineList_->ltotal;
    cbsp = lineList_->cbsp;
    middle->addWidget(lineList_);
    connect(RzLabel1, &touch::VerticalLabel::clicked, this, &Tf_touchcash::RzLabel1Click);
    connect(RzLabel2, &touch::VerticalLabel::clicked, this, &Tf_touchcash::RzLabel2Click);
    connect(RzBitBtn24, &QPushButton::clicked, this, &Tf_touchcash::RzBitBtn24Click);
    connect(tttt, &QTableView::clicked, this, [this](const QModelIndex& i) {
        try {
            if (i.isValid() && posmodule.items->isActive()) posmodule.items->setRecNo(i.row() + 1);
        } catch (const std::exception& e) {
            qWarning() << "line:" << e.what();
        }
    });
    connect(tttt, &QTableView::doubleClicked, this, [this] { ttttDBTableView1DblClick(); });
    connect(cbsp, &QCheckBox::toggled, this, [this](bool on) { session.specialPrice = on; });

    // The quantity keys (no delete key here) and the gram keys with the logo.
    auto* pad = new touch::QuantityKeypad(this);
    keypad = pad;
    digitKeys = pad->digits;
    RzBitBtn2 = pad->quantity;
    pad->deleteLine->hide();
    for (QPushButton* b : digitKeys) connect(b, &QPushButton::clicked, this, &Tf_touchcash::RzBitBtn15Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &Tf_touchcash::RzBitBtn2Click);
    middle->addWidget(keypad);
    auto* grams =
        new touch::GramKeys(this, {QStringLiteral("100 g"), QStringLiteral("200 g"), QStringLiteral("300 g"),
                                   QStringLiteral("400 g"), QStringLiteral("500 g"), QStringLiteral("50 g")});
    RzPanel10 = grams;
    gramKeys = grams->keys;
    for (QPushButton* b : gramKeys) connect(b, &QPushButton::clicked, this, &Tf_touchcash::RzBitBtn19Click);
    logo = new QLabel(grams);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setAlignment(Qt::AlignCenter);
    logo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    static_cast<QBoxLayout*>(grams->layout())->addWidget(logo, 2);
    middle->addWidget(RzPanel10);

    // Centre: the item cards, with the item's VAT beside the price.
    cards_ = new touch::ItemCards(stock, this);
    cards_->model()->setSecondColumn(QStringLiteral("VAT"));
    s = cards_->view();
    sDBCardView1 = cards_->model();
    DBNavigator1 = cards_->navigator();
    s->viewport()->installEventFilter(this);
    connect(s, &QListView::clicked, this, &Tf_touchcash::sDBCardView1CellClick);
    connect(s, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex i = s->indexAt(at);
        if (i.isValid() && stock->isActive()) stock->setRecNo(i.row() + 1);
        PopupMenu2->exec(s->viewport()->mapToGlobal(at));
    });
    connect(cards_, &touch::ItemCards::categoryEndTapped, this, [this](bool last) {
        try {
            if (categ->isActive() && !categ->isEmpty()) last ? categ->last() : categ->first();
        } catch (const std::exception& e) {
            qWarning() << "categories:" << e.what();
        }
    });
    middle->addWidget(cards_, 1);
    root->addLayout(middle, 1);

    // Bottom: the category tiles.
    tiles_ = new touch::CategoryTiles(categ, this);
    DBCtrlGrid2 = tiles_;
    categoryTiles = tiles_->group();
    connect(tiles_, &touch::CategoryTiles::tileTapped, this, &Tf_touchcash::DBCtrlGrid2Click);
    root->addWidget(DBCtrlGrid2);
}

void Tf_touchcash::buildMenus() {
    auto add = [this](QMenu* menu, QAction*& action, const char* name, const QString& caption,
                      const QKeySequence& keys, void (Tf_touchcash::*slot)()) {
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
        QStringLiteral("Open Invoice After Print"), {}, &Tf_touchcash::OpenInvoiceAfterPrint1Click);
    add(PopupMenu1, N1, "N1", QStringLiteral("Items List"), QKeySequence(Qt::Key_F2), &Tf_touchcash::N1Click);
    add(PopupMenu1, N01, "N01", QStringLiteral("Void Current Item"), QKeySequence(Qt::Key_F9),
        &Tf_touchcash::N01Click);
    add(PopupMenu1, ExcludeVat1, "ExcludeVat1", QStringLiteral("Exclude Vat"),
        QKeySequence(Qt::CTRL | Qt::Key_V), &Tf_touchcash::ExcludeVat1Click);
    add(PopupMenu1, Barcodeslist1, "Barcodeslist1", QStringLiteral("Barcodes list"), QKeySequence(Qt::Key_F1),
        &Tf_touchcash::Barcodeslist1Click);
    for (QWidget* w : std::initializer_list<QWidget*>{this, top_, tttt}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& at) { PopupMenu1->exec(w->mapToGlobal(at)); });
    }

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    add(PopupMenu2, Design1, "Design1", QStringLiteral("Design"), {}, &Tf_touchcash::Design1Click);
    add(PopupMenu2, OpenDrawer1, "OpenDrawer1", QStringLiteral("Open Drawer"), QKeySequence(Qt::Key_F3),
        &Tf_touchcash::OpenDrawer1Click);
    add(PopupMenu2, ShowBarcode1, "ShowBarcode1", QStringLiteral("Show Barcode"), {},
        &Tf_touchcash::ShowBarcode1Click);
}

// ---------------------------------------------------------------------------
// Showing and closing

void Tf_touchcash::openCardQueries() {
    touch::reopenCardQueries({categ, stock, locstock, loccateg}, QStringLiteral("item menu"));
}

void Tf_touchcash::FormShow() {
    openCardQueries();
    // The card view's saved layout, for a user who may design the screens.
    bool design = false;
    try {
        design = posmodule.touser && posmodule.touser->isActive() &&
                 users::hasRight(*posmodule.touser, QStringLiteral("UDESIGN"), users::Reading::YesNo);
    } catch (const std::exception& e) {
        qWarning() << "item menu, UDESIGN:" << e.what();
    }
    storeOn_ = design;
    if (storeOn_) {
        toushviewm.add(s);
        toushviewm.restore();
    }
    layoutForSize();
    const int rows = posmodule.settingInt(QStringLiteral("CATCOL"));
    if (rows > 0) DBCtrlGrid2->setFixedHeight(rows * 46 + 4);
    refreshCategories();
    const QString picture = report::locateReportFile(QStringLiteral("POS.jpg"));
    if (!picture.isEmpty()) logo->setPixmap(QPixmap(picture).scaled(120, 120, Qt::KeepAspectRatio));
    showPending();
    refreshNow();
}

void Tf_touchcash::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
    setFocus();
}

void Tf_touchcash::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    layoutForSize();
}

void Tf_touchcash::layoutForSize() {
    if (!lineList_) return;
    // Designed for 1280 x 719; larger screens get larger keys and text.
    const double k = std::clamp(std::min(width() / 1280.0, height() / 719.0), 1.0, 1.6);
    const int leftWidth = qRound(width() / 4.0);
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
    const int avail = width() - leftWidth - keypad->width() - RzPanel10->width() - 24;
    cards_->setCardColumns(avail, k);
    refreshCategories();
}

void Tf_touchcash::done(int r) {
    // FormCloseQuery: the card layout is kept, the card queries close;
    // closing is always allowed.
    if (storeOn_) toushviewm.save();
    touch::closeCardQueries({categ, stock, locstock, loccateg});
    QDialog::done(r);
}

void Tf_touchcash::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool Tf_touchcash::eventFilter(QObject* watched, QEvent* e) {
    if (s && watched == s->viewport() && e->type() == QEvent::MouseButtonPress)
        cardButton_ = static_cast<QMouseEvent*>(e)->button();
    return QDialog::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------
// Showing the bill

void Tf_touchcash::showPending() {
    lineList_->showPending(touchcash::PendingQuantity);
}

void Tf_touchcash::showBill() {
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

void Tf_touchcash::scheduleRefresh() {
    if (refreshTimer_ && !refreshTimer_->isActive()) refreshTimer_->start();
}

void Tf_touchcash::refreshNow() {
    if (refreshTimer_) refreshTimer_->stop();
    lineList_->refreshLines();
    showBill();
}

void Tf_touchcash::refreshCategories() {
    tiles_->refresh(posmodule.settingInt(QStringLiteral("CATCOL")), touchcash::tColor(touchcash::kTileColour),
                    Qt::black, scale_ > 0 ? scale_ : 1.0);
}

// ---------------------------------------------------------------------------
// The totals, the entry and the cards

void Tf_touchcash::RzDBGrid1Exit() {
    session.totals();
}

void Tf_touchcash::e_barKeyDown() {
    const sale::EntryResult r = sale::enterCode(session, e_bar->text());
    if (r.clearField) e_bar->clear();
}

void Tf_touchcash::sDBCardView1CellClick(const QModelIndex& card) {
    if (cardButton_ == Qt::RightButton) return;  // the card menu opens instead
    try {
        if (card.isValid() && stock->isActive() && !stock->isEmpty()) {
            stock->setRecNo(card.row() + 1);
            sale::addCardLine(session, *stock);
        }
    } catch (const std::exception& e) {
        ui::show(Outcome::failed(QStringLiteral("The item could not be added."), e));
    }
}

void Tf_touchcash::DBCtrlGrid2Click(int category) {
    try {
        if (categ->isActive() && category >= 0 && category < categ->recordCount())
            categ->setRecNo(category + 1);
    } catch (const std::exception& e) {
        qWarning() << "category:" << e.what();
    }
}

void Tf_touchcash::ttttDBTableView1DblClick() {
    sale::changePrice(session);
}

// ---------------------------------------------------------------------------
// Commands

void Tf_touchcash::RzBitBtn4Click() {
    sale::contactInfo(session);
    refreshNow();
}

void Tf_touchcash::btnbackClick() {
    reject();
}

void Tf_touchcash::RzBitBtn24Click() {
    sale::percentDiscount(session);
}

void Tf_touchcash::RzLabel1Click() {
    sale::lineNotes(session);
}

void Tf_touchcash::RzLabel2Click() {
    sale::toggleBooking(session);
}

void Tf_touchcash::RzBitBtn15Click() {
    if (auto* b = qobject_cast<QPushButton*>(sender())) sale::quantityKey(session, b->text().toInt());
}

void Tf_touchcash::RzBitBtn2Click() {
    sale::quantityDialog(session);
}

void Tf_touchcash::RzBitBtn19Click() {
    if (auto* b = qobject_cast<QPushButton*>(sender())) sale::gramKey(session, b->text());
}

void Tf_touchcash::OpenInvoiceAfterPrint1Click() {
    sale::openInvoiceAfterPrint(session);
    refreshNow();
}

void Tf_touchcash::N1Click() {
    // Offered whatever the settings' MOB holds.
    if (const auto code = sale::chooseFromStockList(posmodule)) {
        e_bar->setText(*code);
        e_barKeyDown();
    }
}

void Tf_touchcash::N01Click() {
    sale::voidLine(session);
}

void Tf_touchcash::ExcludeVat1Click() {
    sale::excludeVat(session);
}

void Tf_touchcash::Barcodeslist1Click() {
    if (const auto barcode = sale::chooseFromBarcodeList()) {
        e_bar->setText(*barcode);
        e_barKeyDown();
    }
}

void Tf_touchcash::Design1Click() {
    if (stock->isActive() && !stock->isEmpty() &&
        sale::designItem(posmodule, (*stock)[QStringLiteral("ITEM")].asString())) {
        try {
            stock->refresh();  // the cards show the item as designed
        } catch (const std::exception& e) {
            qWarning() << "item cards:" << e.what();
        }
    }
}

void Tf_touchcash::OpenDrawer1Click() {
    sale::openDrawer(posmodule);
}

void Tf_touchcash::ShowBarcode1Click() {
    ui::Question q;
    q.kind = QStringLiteral("selbar");
    q.caption = QStringLiteral("Select Barcode");
    ui::dialogs().ask(q);
}
