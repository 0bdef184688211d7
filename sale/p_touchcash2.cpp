#include "sale/p_touchcash2.h"

#include <QAbstractListModel>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDebug>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/linearith.h"
#include "data/moduleevents.h"
#include "data/p_posmodule.h"
#include "data/users.h"
#include "platform/dialogs.h"
#include "platform/report/report.h"
#include "sale/itementry.h"
#include "sale/linecommands.h"
#include "sale/stocksearch.h"
#include "ui/bublinkinglabel.h"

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

constexpr int kCardColour = 16770764;  // cxStyle1
constexpr int kTileColour = 4539717;   // the category tiles
constexpr int kTileSelected = 16761414;
constexpr int kBookColour = 13421823;  // a line held back from the kitchen

const char* const kFont = "Tahoma";

QColor readableOn(const QColor& back) {
    return back.lightness() > 140 ? QColor(20, 20, 20) : QColor(Qt::white);
}

QString css(const QColor& c) {
    return c.name(QColor::HexRgb);
}

}  // namespace

// A label whose text runs upwards; a tap runs its command.
class VerticalLabel : public QWidget {
    Q_OBJECT
public:
    VerticalLabel(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_StyledBackground);
    }
    const QString& text() const { return text_; }
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        return {fm.height() + 14, fm.horizontalAdvance(text_) + 24};
    }
    QSize minimumSizeHint() const override { return {QFontMetrics(font()).height() + 14, 40}; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), palette().button());
        p.setPen(palette().buttonText().color());
        p.translate(0, height());
        p.rotate(-90);
        p.drawText(QRect(0, 0, height(), width()), Qt::AlignCenter, text_);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
    }

private:
    QString text_;
};

// The item cards of the current category.
class CardModel : public QAbstractListModel {
public:
    enum Role { PriceRole = Qt::UserRole + 1, SecondPriceRole, ColourRole };

    explicit CardModel(Dataset* ds, QObject* parent) : QAbstractListModel(parent), ds_(ds) {
        for (auto signal : {&Dataset::opened, &Dataset::closed, &Dataset::rowsChanged})
            connect(ds, signal, this, [this] {
                beginResetModel();
                columns_.clear();
                endResetModel();
            });
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        if (parent.isValid() || !ds_->isActive()) return 0;
        return ds_->recordCount();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || !ds_->isActive()) return {};
        auto at = [&](const char* column) -> Value {
            const int c = column_(column);
            return c < 0 ? Value() : ds_->valueAt(index.row(), c);
        };
        switch (role) {
            case Qt::DisplayRole:
                return at("DESCR1").toString();
            case PriceRole:
                return at("POSPRICE1").toMoney().format(QStringLiteral("#,0.00;-#,0.00"));
            case SecondPriceRole:
                return at("PRICEA").isNull() ? QString()
                                             : at("PRICEA").toMoney().format(QStringLiteral("0.00"));
            case ColourRole: {
                // A card without a colour of its own keeps the card colour.
                const Value ofre = at("OFRE");
                return tColor(ofre.isNull() || ofre.toInt() == 0 ? kCardColour : int(ofre.toInt()));
            }
            default:
                return {};
        }
    }

private:
    int column_(const char* name) const {
        const QString key = QString::fromLatin1(name);
        auto it = columns_.constFind(key);
        if (it != columns_.constEnd()) return *it;
        const Field* f = ds_->findField(key);
        const int c = f ? f->index() : -1;
        columns_.insert(key, c);
        return c;
    }
    Dataset* ds_;
    mutable QHash<QString, int> columns_;
};

namespace {

// A card: the description on the card's colour, the price below it and the
// second-currency price in the corner.
class CardDelegate : public QStyledItemDelegate {
public:
    explicit CardDelegate(QListView* view) : QStyledItemDelegate(view), view_(view) {}
    QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
        const QSize grid = view_->gridSize();
        return grid.isValid() ? grid : QStyledItemDelegate::sizeHint(opt, index);
    }
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(opt.rect).adjusted(3, 3, -3, -3);
        const QColor back = index.data(CardModel::ColourRole).value<QColor>();
        QPainterPath path;
        path.addRoundedRect(r, 8, 8);
        const bool down =
            opt.state & QStyle::State_MouseOver && QApplication::mouseButtons() & Qt::LeftButton;
        p->fillPath(path, down ? back.darker(115) : back);
        p->setPen(QPen(back.darker(150), 2));
        p->drawPath(path);

        const QColor ink = readableOn(back);
        QFont name = opt.font;
        name.setBold(true);
        name.setPixelSize(std::max(12, int(r.height() * 0.16)));
        p->setFont(name);
        p->setPen(ink);
        const QRectF textBox = r.adjusted(6, 4, -6, -r.height() * 0.34);
        p->drawText(textBox, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap,
                    index.data(Qt::DisplayRole).toString());

        const QRectF priceBox(r.left() + 4, r.bottom() - r.height() * 0.34, r.width() - 8, r.height() * 0.32);
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(255, 255, 255, 150));
        p->drawRoundedRect(priceBox, 5, 5);
        QFont price = name;
        price.setPixelSize(std::max(12, int(r.height() * 0.17)));
        p->setFont(price);
        p->setPen(QColor(140, 0, 0));
        p->drawText(priceBox.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(CardModel::PriceRole).toString());
        QFont small = opt.font;
        small.setPixelSize(std::max(10, int(r.height() * 0.11)));
        p->setFont(small);
        p->setPen(QColor(60, 60, 60));
        p->drawText(priceBox.adjusted(4, 0, -5, 0), Qt::AlignRight | Qt::AlignVCenter,
                    index.data(CardModel::SecondPriceRole).toString());
        p->restore();
    }

private:
    QListView* view_;
};

// The line list: description with its note, quantity, discount and total;
// a line held back from the kitchen in its own colour.
class LinesModel : public DatasetModel {
public:
    LinesModel(Dataset* ds, QObject* parent) : DatasetModel(ds, parent) {
        setColumns({QStringLiteral("PRN"), QStringLiteral("ALLDESCR"), QStringLiteral("QTY"),
                    QStringLiteral("DISCOUNT"), QStringLiteral("TOTAL")});
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || !dataset() || !dataset()->isActive()) return {};
        Field* f = fieldAt(index.column());
        if (!f) return {};
        if (role == Qt::BackgroundRole) {
            const Field* prn = dataset()->findField(QStringLiteral("PRN"));
            const bool book =
                prn && dataset()->valueAt(index.row(), prn->index()).toString() == QLatin1String("BOOK");
            return book ? QVariant(tColor(kBookColour)) : QVariant(QColor(Qt::white));
        }
        if (role == Qt::DisplayRole) {
            const Value v = dataset()->valueAt(index.row(), f->index());
            switch (index.column()) {
                case 1:
                    return v.toString().replace(QChar(10), QChar(u' ')).remove(QChar(13));
                case 2:
                    return v.toMoney().toExactString();
                case 3:
                    return v.isNull() || v.toMoney().isZero() ? QString() : v.toMoney().toExactString();
                case 4:
                    return v.toMoney().format(QStringLiteral("#,0.00;-#,0.00"));
                default:
                    return v.toString();
            }
        }
        if (role == Qt::TextAlignmentRole)
            return index.column() >= 2 ? int(Qt::AlignRight | Qt::AlignVCenter)
                                       : int(Qt::AlignLeft | Qt::AlignVCenter);
        return DatasetModel::data(index, role);
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole) return DatasetModel::headerData(section, o, role);
        static const char* captions[] = {"PRN", "Description", "Qty", "%", "Total"};
        return section >= 0 && section < 5 ? QString::fromLatin1(captions[section]) : QVariant();
    }
};

// A painted glyph for the keys without a caption.
QIcon glyph(bool keypad) {
    QPixmap pm(40, 40);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 3));
    if (keypad) {
        p.setBrush(Qt::white);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) p.drawEllipse(QPointF(9 + c * 11, 9 + r * 11), 3, 3);
    } else {
        QPainterPath back;
        back.moveTo(4, 20);
        back.lineTo(14, 8);
        back.lineTo(36, 8);
        back.lineTo(36, 32);
        back.lineTo(14, 32);
        back.closeSubpath();
        p.setPen(QPen(QColor(60, 60, 60), 3));
        p.drawPath(back);
        p.drawLine(19, 14, 30, 26);
        p.drawLine(30, 14, 19, 26);
    }
    return QIcon(pm);
}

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

    db::Connection* pos = &module.pos();
    categ = new Dataset(QStringLiteral("categ"), this);
    categ->setConnection(pos);
    categ->setSql(
        {QStringLiteral("select * from detdescr  where mid=1 and id in ( select cast(category as integer) "
                        "from stock"),
         QString(), QStringLiteral(")"), QString(), QStringLiteral("order   by myrate, id")});
    categ->setReadOnly(true);
    categ->beforeOpen = [this](Dataset& d) { categBeforeOpen(d); };

    stock = new Dataset(QStringLiteral("stock"), this);
    stock->setConnection(pos);
    stock->setSql(
        {QStringLiteral("select * from stock"), QString(), QStringLiteral("order by posorder,item")});
    stock->setReadOnly(true);
    stock->setMasterSource(categ);
    stock->beforeOpen = [this](Dataset& d) { stockBeforeOpen(d); };

    locstock = new Dataset(QStringLiteral("locstock"), this);
    locstock->setConnection(pos);
    locstock->setTableName(QStringLiteral("STOCK"));
    locstock->setReadOnly(true);

    loccateg = new Dataset(QStringLiteral("loccateg"), this);
    loccateg->setConnection(pos);
    loccateg->setSql({QStringLiteral("select * from detdescr"), QStringLiteral("where mid=1"),
                      QStringLiteral("order by descr")});
    loccateg->setReadOnly(true);

    Query1 = new Dataset(QStringLiteral("Query1"), this);
    Query1->setConnection(pos);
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

    clock_ = new QTimer(this);
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this,
            [this] { sbClock->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))); });
    clock_->start();
    sbClock->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));

    // The line arithmetic reads the "SP" box while the screen is open.
    lineArithmeticHooks().specialPriceTicked = [this] { return cbsp->isChecked(); };
    moduleWindowHooks().touchCashSpecialPrice = [this] { return cbsp->isChecked(); };
}

Tf_touchcash2::~Tf_touchcash2() {
    lineArithmeticHooks().specialPriceTicked = [] { return false; };
    moduleWindowHooks().touchCashSpecialPrice = {};
    if (f_touchcash2 == this) f_touchcash2 = nullptr;
    for (Dataset* d : {stock, categ, loccateg, locstock, Query1}) {
        try {
            d->close();
        } catch (const std::exception&) {
        }
    }
}

void Tf_touchcash2::FormCreate() {
    try {
        if (!posmodule.CONFIGS->isActive()) posmodule.CONFIGS->open();
    } catch (const std::exception& e) {
        qDebug() << "settings:" << e.what();
    }
    touchcash2::CustomerPointBalance = Money();
}

QPushButton* Tf_touchcash2::commandButton(const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return b;
}

void Tf_touchcash2::buildLayout() {
    QFont base(QString::fromLatin1(kFont));
    base.setPixelSize(14);
    setFont(base);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 0);
    root->setSpacing(4);

    // --- top strip: the open cash bills --------------------------------------
    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    DBCtrlGrid1 = new QScrollArea(this);
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    DBCtrlGrid1->setWidgetResizable(true);
    DBCtrlGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DBCtrlGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DBCtrlGrid1->setFixedHeight(48);
    auto* billStrip = new QWidget;
    billStrip->setObjectName(QStringLiteral("billStrip"));
    auto* billRow = new QHBoxLayout(billStrip);
    billRow->setContentsMargins(0, 0, 0, 0);
    billRow->setSpacing(4);
    billRow->addStretch(1);
    DBCtrlGrid1->setWidget(billStrip);
    top->addWidget(DBCtrlGrid1, 1);

    DBNavigator2 = new QWidget(this);
    DBNavigator2->setObjectName(QStringLiteral("DBNavigator2"));
    auto* nav2 = new QHBoxLayout(DBNavigator2);
    nav2->setContentsMargins(0, 0, 0, 0);
    nav2->setSpacing(4);
    for (const bool last : {false, true}) {
        auto* b = commandButton(last ? "DBNavigator2Last" : "DBNavigator2First",
                                last ? QStringLiteral("\u25B6\u25B6") : QStringLiteral("\u25C0\u25C0"));
        b->setFixedSize(56, 48);
        connect(b, &QPushButton::clicked, this, [this, last] {
            if (sDBCardView1->rowCount() > 0)
                s->scrollTo(sDBCardView1->index(last ? sDBCardView1->rowCount() - 1 : 0));
            backToEntry();
        });
        nav2->addWidget(b);
    }
    top->addWidget(DBNavigator2);
    root->addLayout(top);

    // --- the middle -------------------------------------------------------------
    auto* middle = new QHBoxLayout;
    middle->setSpacing(4);

    // Left column: entry, messages, lines, totals.
    auto* left = new QFrame(this);
    left->setObjectName(QStringLiteral("leftColumn"));
    left->setStyleSheet(QStringLiteral("QFrame#leftColumn { background: #3a4756; border-radius: 4px; }"));
    auto* leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(4, 4, 4, 4);
    leftBox->setSpacing(4);

    auto* entryRow = new QHBoxLayout;
    e_bar = new QLineEdit(left);
    e_bar->setObjectName(QStringLiteral("e_bar"));
    e_bar->setPlaceholderText(QStringLiteral("Scan or type a code"));
    e_bar->installEventFilter(this);
    entryRow->addWidget(e_bar, 1);
    lqty = new TBUBlinkingLabel(left);
    lqty->setObjectName(QStringLiteral("lqty"));
    lqty->setAlignment(Qt::AlignCenter);
    lqty->setMinimumWidth(64);
    lqty->setBlinking(false);
    lqty->setText(QStringLiteral(" "));
    lqty->hide();
    entryRow->addWidget(lqty);
    leftBox->addLayout(entryRow);

    plabel = new TBUBlinkingLabel(left);
    plabel->setObjectName(QStringLiteral("plabel"));
    plabel->setAlignment(Qt::AlignCenter);
    plabel->setFixedHeight(34);
    plabel->setBlinking(false);
    plabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    leftBox->addWidget(plabel);

    auto* listRow = new QHBoxLayout;
    listRow->setSpacing(3);
    auto* strip = new QVBoxLayout;
    strip->setSpacing(3);
    RzLabel1 = new VerticalLabel(QStringLiteral("Notes"), left);
    RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
    RzLabel2 = new VerticalLabel(QStringLiteral("Free By Point"), left);
    RzLabel2->setObjectName(QStringLiteral("RzLabel2"));
    for (VerticalLabel* l : {RzLabel1, RzLabel2}) {
        l->setStyleSheet(QStringLiteral("background: #f1d36b; color: #1b222b; border-radius: 4px;"));
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        strip->addWidget(l, 1);
    }
    connect(RzLabel1, &VerticalLabel::clicked, this, &Tf_touchcash2::RzLabel1Click);
    connect(RzLabel2, &VerticalLabel::clicked, this, &Tf_touchcash2::RzLabel2Click);
    RzBitBtn24 = commandButton("RzBitBtn24", QStringLiteral("%"));
    RzBitBtn24->setFixedHeight(46);
    connect(RzBitBtn24, &QPushButton::clicked, this, &Tf_touchcash2::RzBitBtn24Click);
    strip->addWidget(RzBitBtn24);
    auto* stripBox = new QWidget(left);
    stripBox->setLayout(strip);
    stripBox->setFixedWidth(36);
    strip->setContentsMargins(0, 0, 0, 0);
    listRow->addWidget(stripBox);

    auto* listBox = new QVBoxLayout;
    listBox->setSpacing(0);
    tttt = new QTableView(left);
    tttt->setObjectName(QStringLiteral("tttt"));
    ttttDBTableView1 = new LinesModel(posmodule.items, tttt);
    ttttDBTableView1->setObjectName(QStringLiteral("ttttDBTableView1"));
    tttt->setModel(ttttDBTableView1);
    tttt->setColumnHidden(0, true);
    tttt->verticalHeader()->hide();
    tttt->verticalHeader()->setDefaultSectionSize(32);
    tttt->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Fixed widths for the figures: sizing columns to their contents would
    // measure every line again after every change of the bill.
    for (int c = 2; c <= 4; ++c) tttt->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Fixed);
    tttt->horizontalHeader()->setHighlightSections(false);
    // The list takes the width of its column, never more: the description
    // gives way to the figures.
    tttt->horizontalHeader()->setMinimumSectionSize(24);
    tttt->setSizePolicy(QSizePolicy::Ignored, tttt->sizePolicy().verticalPolicy());
    tttt->setSelectionBehavior(QAbstractItemView::SelectRows);
    tttt->setSelectionMode(QAbstractItemView::SingleSelection);
    tttt->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tttt->setSortingEnabled(false);
    tttt->setFocusPolicy(Qt::NoFocus);
    tttt->setWordWrap(false);
    tttt->setTextElideMode(Qt::ElideRight);
    tttt->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tttt->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(tttt, &QTableView::clicked, this, [this](const QModelIndex& i) {
        try {
            if (i.isValid() && posmodule.items->isActive()) posmodule.items->setRecNo(i.row() + 1);
        } catch (const std::exception& e) {
            qDebug() << "line:" << e.what();
        }
        backToEntry();
    });
    connect(tttt, &QTableView::doubleClicked, this, [this] { ttttDBTableView1DblClick(); });
    listBox->addWidget(tttt, 1);

    auto* footer = new QFrame(left);
    footer->setObjectName(QStringLiteral("ttttFooter"));
    footer->setStyleSheet(
        QStringLiteral("QFrame#ttttFooter { background: #dfe4ea; }"
                       "QLabel { color: #1b222b; font-weight: bold; padding: 2px 6px; }"));
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(0, 0, 0, 0);
    footerCount = new QLabel(footer);
    footerCount->setObjectName(QStringLiteral("footerCount"));
    footerQty = new QLabel(footer);
    footerQty->setObjectName(QStringLiteral("footerQty"));
    footerTotal = new QLabel(footer);
    footerTotal->setObjectName(QStringLiteral("footerTotal"));
    footerQty->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    footerTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    footerRow->addWidget(footerCount);
    footerRow->addWidget(footerQty);
    footerRow->addWidget(footerTotal, 1);
    listBox->addWidget(footer);
    listRow->addLayout(listBox, 1);
    leftBox->addLayout(listRow, 1);

    auto* sums = new QHBoxLayout;
    mylqty = new QLabel(left);
    mylqty->setObjectName(QStringLiteral("mylqty"));
    mylqty->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 15px;"));
    lvat = new QLabel(left);
    lvat->setObjectName(QStringLiteral("lvat"));
    lvat->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lvat->setStyleSheet(QStringLiteral("color: #ff6b5e; font-weight: bold; font-size: 15px;"));
    auto* unitsCaption = new QLabel(QStringLiteral("Units"), left);
    unitsCaption->setObjectName(QStringLiteral("unitsCaption"));
    auto* vatCaption = new QLabel(QStringLiteral("VAT"), left);
    vatCaption->setObjectName(QStringLiteral("vatCaption"));
    vatCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sums->addWidget(unitsCaption);
    sums->addWidget(mylqty, 1);
    sums->addWidget(vatCaption, 1);
    sums->addWidget(lvat);
    leftBox->addLayout(sums);

    ltotal = new QLabel(left);
    ltotal->setObjectName(QStringLiteral("ltotal"));
    ltotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ltotal->setStyleSheet(
        QStringLiteral("background: #111820; color: #ff3b2f; font-weight: bold;"
                       "font-size: 34px; padding: 2px 8px; border-radius: 4px;"));
    ltotal->setMinimumHeight(50);
    leftBox->addWidget(ltotal);

    auto* dark = new QFrame(left);
    dark->setObjectName(QStringLiteral("RzPanel8"));
    dark->setStyleSheet(
        QStringLiteral("QFrame#RzPanel8 { background: #111820; border-radius: 4px; }"
                       "QLabel, QCheckBox { color: white; font-weight: bold; }"
                       "QCheckBox::indicator { width: 26px; height: 26px; }"));
    auto* darkRow = new QHBoxLayout(dark);
    darkRow->setContentsMargins(6, 2, 6, 2);
    lname = new TBUBlinkingLabel(dark);
    lname->setObjectName(QStringLiteral("lname"));
    lname->setBlinking(false);
    lname->setStyleSheet(QStringLiteral("color: #ffd34d; font-size: 15px;"));
    darkRow->addWidget(lname, 1);
    auto* printerCaption = new QLabel(QStringLiteral("Printer"), dark);
    printerCaption->setObjectName(QStringLiteral("printerCaption"));
    darkRow->addWidget(printerCaption);
    lmyprn = new QLabel(dark);
    lmyprn->setObjectName(QStringLiteral("lmyprn"));
    lmyprn->setToolTip(QStringLiteral("Receipt printer"));
    darkRow->addWidget(lmyprn);
    Image1 = new QLabel(dark);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(56, 40);
    Image1->setScaledContents(true);
    darkRow->addWidget(Image1);
    cbsp = new QCheckBox(QStringLiteral("SP"), dark);
    cbsp->setObjectName(QStringLiteral("cbsp"));
    cbsp->setFocusPolicy(Qt::NoFocus);
    connect(cbsp, &QCheckBox::toggled, this, [this](bool on) {
        session.specialPrice = on;
        backToEntry();
    });
    darkRow->addWidget(cbsp);
    dark->setFixedHeight(46);
    leftBox->addWidget(dark);
    middle->addWidget(left);

    // Quantity keypad.
    keypad = new QFrame(this);
    keypad->setObjectName(QStringLiteral("keypad"));
    keypad->setFixedWidth(66);
    auto* keys = new QVBoxLayout(keypad);
    keys->setContentsMargins(0, 0, 0, 0);
    keys->setSpacing(4);
    RzBitBtn22 = commandButton("RzBitBtn22", QStringLiteral("10"));
    RzBitBtn22->hide();
    keys->addWidget(RzBitBtn22);
    const char* digitNames[] = {"RzBitBtn5",  "RzBitBtn7",  "RzBitBtn9",  "RzBitBtn10", "RzBitBtn11",
                                "RzBitBtn12", "RzBitBtn13", "RzBitBtn14", "RzBitBtn15"};
    for (int n = 1; n <= 9; ++n) {
        QPushButton* b = commandButton(digitNames[n - 1], QString::number(n));
        connect(b, &QPushButton::clicked, this, &Tf_touchcash2::RzBitBtn15Click);
        digitKeys << b;
        keys->addWidget(b, 1);
    }
    RzBitBtn2 = commandButton("RzBitBtn2", QString());
    RzBitBtn2->setIcon(glyph(true));
    RzBitBtn2->setIconSize(QSize(30, 30));
    RzBitBtn2->setToolTip(QStringLiteral("Quantity"));
    connect(RzBitBtn2, &QPushButton::clicked, this, &Tf_touchcash2::RzBitBtn2Click);
    keys->addWidget(RzBitBtn2, 1);
    RzBitBtn16 = commandButton("RzBitBtn16", QString());
    RzBitBtn16->setIcon(glyph(false));
    RzBitBtn16->setIconSize(QSize(30, 30));
    RzBitBtn16->setToolTip(QStringLiteral("Delete the line"));
    connect(RzBitBtn16, &QPushButton::clicked, this, &Tf_touchcash2::RzBitBtn16Click);
    keys->addWidget(RzBitBtn16, 1);
    middle->addWidget(keypad);

    // Gram keys.
    RzPanel10 = new QFrame(this);
    RzPanel10->setObjectName(QStringLiteral("RzPanel10"));
    RzPanel10->setFixedWidth(66);
    auto* grams = new QVBoxLayout(RzPanel10);
    grams->setContentsMargins(0, 0, 0, 0);
    grams->setSpacing(4);
    for (const char* g :
         {"050 g", "100 g", "200 g", "250 g", "300 g", "400 g", "500 g", "600 g", "700 g", "800 g"}) {
        const QString caption = QString::fromLatin1(g);
        QPushButton* b = commandButton("", caption);
        b->setObjectName(caption == QLatin1String("050 g") ? QStringLiteral("RzBitBtn26")
                                                           : QStringLiteral("gram") + caption.left(3));
        connect(b, &QPushButton::clicked, this, &Tf_touchcash2::RzBitBtn19Click);
        gramKeys << b;
        grams->addWidget(b, 1);
    }
    middle->addWidget(RzPanel10);

    // Centre: item cards.
    auto* centre = new QVBoxLayout;
    centre->setSpacing(4);
    s = new QListView(this);
    s->setObjectName(QStringLiteral("s"));
    sDBCardView1 = new CardModel(stock, s);
    sDBCardView1->setObjectName(QStringLiteral("sDBCardView1"));
    s->setModel(sDBCardView1);
    s->setItemDelegate(new CardDelegate(s));
    s->setViewMode(QListView::IconMode);
    s->setMovement(QListView::Static);
    s->setResizeMode(QListView::Adjust);
    s->setUniformItemSizes(true);
    s->setWrapping(true);
    s->setSpacing(0);
    s->setSelectionMode(QAbstractItemView::NoSelection);
    s->setFocusPolicy(Qt::NoFocus);
    s->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    s->setMouseTracking(true);
    s->setContextMenuPolicy(Qt::CustomContextMenu);
    s->viewport()->installEventFilter(this);
    connect(s, &QListView::clicked, this, &Tf_touchcash2::sDBCardView1CellClick);
    connect(s, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex i = s->indexAt(at);
        if (i.isValid() && stock->isActive()) stock->setRecNo(i.row() + 1);
        PopupMenu2->exec(s->viewport()->mapToGlobal(at));
        backToEntry();
    });
    centre->addWidget(s, 1);
    auto* noItems = new QLabel(QStringLiteral("No Item Found"), s->viewport());
    noItems->setObjectName(QStringLiteral("noItems"));
    noItems->setStyleSheet(QStringLiteral("color: #6b7580; font-size: 18px;"));
    noItems->move(16, 16);
    noItems->adjustSize();
    connect(sDBCardView1, &QAbstractItemModel::modelReset, noItems,
            [this, noItems] { noItems->setVisible(sDBCardView1->rowCount() == 0); });

    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    auto* nav1 = new QHBoxLayout(DBNavigator1);
    nav1->setContentsMargins(0, 0, 0, 0);
    for (const bool last : {false, true}) {
        auto* b = commandButton(last ? "DBNavigator1Last" : "DBNavigator1First",
                                last ? QStringLiteral("Last category \u25B6\u25B6")
                                     : QStringLiteral("\u25C0\u25C0 First category"));
        b->setFixedHeight(34);
        connect(b, &QPushButton::clicked, this, [this, last] {
            try {
                if (categ->isActive() && !categ->isEmpty()) last ? categ->last() : categ->first();
            } catch (const std::exception& e) {
                qDebug() << "categories:" << e.what();
            }
            backToEntry();
        });
        nav1->addWidget(b);
    }
    centre->addWidget(DBNavigator1);
    middle->addLayout(centre, 1);

    // Right column: the commands.
    auto* commands = new QFrame(this);
    commands->setObjectName(QStringLiteral("commands"));
    commands->setFixedWidth(110);
    auto* cmd = new QVBoxLayout(commands);
    cmd->setContentsMargins(0, 0, 0, 0);
    cmd->setSpacing(4);
    btnexit = commandButton("btnexit", QStringLiteral("Dine In /\nTake Away"));
    RzBitBtn8 = commandButton("RzBitBtn8", QStringLiteral("Void"));
    RzBitBtn3 = commandButton("RzBitBtn3", QStringLiteral("Discount"));
    RzBitBtn4 = commandButton("RzBitBtn4", QStringLiteral("Contact Info"));
    RzBitBtn29 = commandButton("RzBitBtn29", QStringLiteral("Sales Man"));
    btnclose1 = commandButton("btnclose1", QStringLiteral("Cash && Print"));
    btnclose1->hide();
    RzBitBtn6 = commandButton("RzBitBtn6", QStringLiteral("Cash\nIn/Back"));
    rzcedit = commandButton("rzcedit", QStringLiteral("Credit Card\n&& Print"));
    btnprint = commandButton("btnprint", QStringLiteral("Print"));
    RzBitBtn28 = commandButton("RzBitBtn28", QStringLiteral("Printer\nOn /Off"));
    RzBitBtn1 = commandButton("RzBitBtn1", QStringLiteral("New"));
    for (QPushButton* b : {btnexit, RzBitBtn8, RzBitBtn3, RzBitBtn4, RzBitBtn29, btnclose1})
        cmd->addWidget(b, 2);
    cmd->addWidget(RzBitBtn6, 5);
    for (QPushButton* b : {rzcedit, btnprint, RzBitBtn28, RzBitBtn1}) cmd->addWidget(b, 2);
    connect(btnexit, &QPushButton::clicked, this, &Tf_touchcash2::btnexitClick);
    connect(RzBitBtn8, &QPushButton::clicked, this, &Tf_touchcash2::RzBitBtn8Click);
    connect(RzBitBtn3, &QPushButton::clicked, this, &Tf_touchcash2::RzBitBtn3Click);
    connect(RzBitBtn4, &QPushButton::clicked, this, &Tf_touchcash2::RzBitBtn4Click);
    connect(RzBitBtn29, &QPushButton::clicked, this, &Tf_touchcash2::RzBitBtn29Click);
    connect(btnclose1, &QPushButton::clicked, this, &Tf_touchcash2::btnclose1Click);
    connect(RzBitBtn6, &QPushButton::clicked, this, &Tf_touchcash2::RzBitBtn6Click);
    connect(rzcedit, &QPushButton::clicked, this, &Tf_touchcash2::rzceditClick);
    connect(btnprint, &QPushButton::clicked, this, &Tf_touchcash2::btnprintClick);
    connect(RzBitBtn28, &QPushButton::clicked, this, &Tf_touchcash2::RzBitBtn28Click);
    connect(RzBitBtn1, &QPushButton::clicked, this, &Tf_touchcash2::RzBitBtn1Click);
    middle->addWidget(commands);
    root->addLayout(middle, 1);

    // --- bottom strip: category tiles -----------------------------------------------
    DBCtrlGrid2 = new QScrollArea(this);
    DBCtrlGrid2->setObjectName(QStringLiteral("DBCtrlGrid2"));
    DBCtrlGrid2->setWidgetResizable(true);
    DBCtrlGrid2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DBCtrlGrid2->setFixedHeight(126);
    auto* tiles = new QWidget;
    tiles->setObjectName(QStringLiteral("tiles"));
    new QGridLayout(tiles);
    DBCtrlGrid2->setWidget(tiles);
    categoryTiles = new QButtonGroup(this);
    categoryTiles->setExclusive(true);
    root->addWidget(DBCtrlGrid2);

    // --- status bar -------------------------------------------------------------------
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    sbClock = new QLabel(StatusBar1);
    sbClock->setObjectName(QStringLiteral("sbClock"));
    sbUser = new QLabel(StatusBar1);
    sbUser->setObjectName(QStringLiteral("sbUser"));
    us = new TBUBlinkingLabel(StatusBar1);
    us->setObjectName(QStringLiteral("us"));
    us->setBlinking(false);
    us->setStyleSheet(QStringLiteral("color: #ff5a4f; font-weight: bold;"));
    sbSalesMan = new QLabel(StatusBar1);
    sbSalesMan->setObjectName(QStringLiteral("sbSalesMan"));
    StatusBar1->addWidget(sbClock);
    StatusBar1->addWidget(sbUser);
    StatusBar1->addWidget(us, 1);
    StatusBar1->addPermanentWidget(sbSalesMan);
    root->addWidget(StatusBar1);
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
    for (QWidget* w :
         std::initializer_list<QWidget*>{this, findChild<QFrame*>(QStringLiteral("commands")), tttt}) {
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

void Tf_touchcash2::categBeforeOpen(Dataset& d) {
    const int whereis = posmodule.settingInt(QStringLiteral("WHEREIS"));
    if (whereis == 0) {
        d.setSqlLine(1, QStringLiteral("where  STYPE in (19,26)  "));
    } else {
        d.setSqlLine(1, QStringLiteral("where  STYPE in (19,26)  and cast(whereis as integer)=:whereis"));
        d.setParam(QStringLiteral("whereis"), whereis);
    }
}

void Tf_touchcash2::stockBeforeOpen(Dataset& d) {
    const int whereis = posmodule.settingInt(QStringLiteral("WHEREIS"));
    if (whereis == 0) {
        d.setSqlLine(1, QStringLiteral("where cast(category as integer)=:id and STYPE in (19,26)"));
    } else {
        d.setSqlLine(1, QStringLiteral(
                            "where cast(category as integer)=:id and STYPE in (19,26) and whereis=:whereis"));
        d.setParam(QStringLiteral("whereis"), QString::number(whereis));
    }
}

void Tf_touchcash2::openCardQueries() {
    for (Dataset* d : {categ, stock, locstock, loccateg}) {
        try {
            d->close();
            d->open();
        } catch (const std::exception& e) {
            qWarning() << "touch cash," << d->name() << ":" << e.what();
        }
    }
}

void Tf_touchcash2::FormShow() {
    try {
        showMessage((*posmodule.CURRFAC)[QStringLiteral("TABLENO")].asString(), 0x00FF00, false);
    } catch (const std::exception&) {
    }
    openCardQueries();
    layoutForSize();
    try {
        const int rows = posmodule.settingInt(QStringLiteral("CATCOL"));
        if (rows > 2) DBCtrlGrid2->setFixedHeight(rows * 50);
    } catch (const std::exception&) {
    }
    refreshCategories();
    try {
        RzPanel10->setVisible(posmodule.settingInt(QStringLiteral("GRAMME")) != 1);
    } catch (const std::exception&) {
    }
    try {
        const QString logo = report::locateReportFile(QStringLiteral("POS.jpg"));
        if (!logo.isEmpty()) Image1->setPixmap(QPixmap(logo));
    } catch (const std::exception&) {
    }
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
    if (!e_bar) return;
    // Designed for 1280 x 719; larger screens get larger keys and text.
    const double k = std::clamp(std::min(width() / 1280.0, height() / 719.0), 1.0, 1.6);
    if (!qFuzzyCompare(k, scale_)) applyStyle(k);
    // The left column is a quarter of the window; the cards share the rest.
    if (QWidget* left = findChild<QFrame*>(QStringLiteral("leftColumn")))
        left->setFixedWidth(qRound(width() / 4.0));
    // A narrow left column keeps the customer's name and the totals readable.
    const bool roomy = width() / 4 >= 300;
    Image1->setVisible(roomy);
    if (auto* caption = findChild<QLabel*>(QStringLiteral("printerCaption")))
        caption->setVisible(width() / 4 >= 360);
    // Cards: as many columns as fit, at least three, about 4:3.
    int avail = width() - qRound(width() / 4.0) - keypad->width() -
                (RzPanel10->isVisible() ? RzPanel10->width() : 0) -
                findChild<QFrame*>(QStringLiteral("commands"))->width() - 32;
    avail -= s->verticalScrollBar()->sizeHint().width();
    const int columns = std::max(3, int(avail / (135 * k)));
    const int cardW = std::max(90, avail / columns);
    s->setGridSize(QSize(cardW, std::max(80, cardW * 3 / 4)));
    refreshCategories();
}

void Tf_touchcash2::applyStyle(double k) {
    scale_ = k;
    auto px = [k](int n) { return QString::number(qRound(n * k)); };
    QFont base(QString::fromLatin1(kFont));
    base.setPixelSize(qRound(14 * k));
    setFont(base);
    setStyleSheet(
        QStringLiteral(
            "QDialog#f_touchcash2 { background: #2b3440; }"
            "QWidget#billStrip, QWidget#tiles { background: #2b3440; }"
            "QPushButton { border: 1px solid #1b222b; border-radius: 6px; background: #e8ecf1;"
            "  color: #1b222b; font-weight: bold; font-size: %1px; }"
            "QPushButton:pressed { background: #b9c4d0; }"
            "QPushButton:disabled { color: #8a939e; background: #c8ced6; }"
            "QFrame#commands QPushButton { background: #34597e; color: white; font-size: %2px; }"
            "QFrame#commands QPushButton:pressed { background: #23405c; }"
            "QFrame#commands QPushButton#RzBitBtn6 { background: #1f8a3a; font-size: %3px; }"
            "QFrame#commands QPushButton#RzBitBtn6:pressed { background: #17692c; }"
            "QFrame#commands QPushButton#RzBitBtn8 { background: #a8362b; }"
            "QFrame#keypad QPushButton { font-size: %4px; }"
            "QFrame#keypad QPushButton#RzBitBtn2 { background: #d02020; }"
            "QFrame#keypad QPushButton#RzBitBtn16 { background: #f1d36b; }"
            "QFrame#RzPanel10 QPushButton { background: #f6efd0; font-size: %5px; }"
            "QTableView { background: white; gridline-color: #e3e7ec; font-size: %5px;"
            "  selection-background-color: #2f6fb3; selection-color: white; }"
            "QHeaderView::section { background: #1b222b; color: white; padding: 3px; border: none;"
            "  font-weight: bold; font-size: %6px; }"
            "QScrollBar:vertical { width: %7px; background: #dfe4ea; }"
            "QScrollBar::handle:vertical { background: #8a96a3; border-radius: 3px; min-height: 24px; }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
            "QLineEdit#e_bar { font-size: %8px; padding: 3px; border: 2px solid #2f6fb3;"
            "  border-radius: 4px; background: white; }"
            "QStatusBar { background: #1b222b; color: #d8dde3; font-size: %6px; }"
            "QStatusBar QLabel { color: #d8dde3; padding: 0 8px; }"
            "QScrollArea { border: none; background: transparent; }"
            "QListView#s { background: #f3f5f8; border: none; border-radius: 4px; }")
            .arg(px(14), px(13), px(20), px(26), px(13), px(12), px(12), px(20)));
    DBCtrlGrid1->setFixedHeight(qRound(48 * k));
    for (QPushButton* b : DBNavigator2->findChildren<QPushButton*>())
        b->setFixedSize(qRound(56 * k), qRound(48 * k));
    for (QPushButton* b : billPanels_) b->setFixedSize(qRound(264 * k), qRound(44 * k));
    if (posmodule.settingInt(QStringLiteral("CATCOL")) <= 2) DBCtrlGrid2->setFixedHeight(qRound(126 * k));
    keypad->setFixedWidth(qRound(66 * k));
    RzPanel10->setFixedWidth(qRound(66 * k));
    findChild<QFrame*>(QStringLiteral("commands"))->setFixedWidth(qRound(110 * k));
    tttt->verticalHeader()->setDefaultSectionSize(qRound(28 * k));
    {
        QFont figures = base;
        figures.setPixelSize(qRound(13 * k));
        const QFontMetrics fm(figures);
        // Figures take only the room they need: on a small screen the
        // description is what the cashier must be able to read.
        tttt->setColumnWidth(2, fm.horizontalAdvance(QStringLiteral("-00.25")) + 6);
        tttt->setColumnWidth(3, fm.horizontalAdvance(QStringLiteral("100")) + 6);
        tttt->setColumnWidth(4, fm.horizontalAdvance(QStringLiteral("000,000.00")) + 6);
    }
    plabel->setFixedHeight(qRound(34 * k));
    ltotal->setMinimumHeight(qRound(50 * k));
    ltotal->setStyleSheet(QStringLiteral("background: #111820; color: #ff3b2f; font-weight: bold;"
                                         "font-size: %1px; padding: 2px 8px; border-radius: 4px;")
                              .arg(px(34)));
    findChild<QFrame*>(QStringLiteral("RzPanel8"))->setFixedHeight(qRound(46 * k));
    for (const char* name : {"DBNavigator1First", "DBNavigator1Last"})
        if (auto* b = findChild<QPushButton*>(QString::fromLatin1(name))) b->setFixedHeight(qRound(34 * k));
    for (VerticalLabel* l : {RzLabel1, RzLabel2}) {
        QFont f = l->font();
        f.setBold(true);
        f.setPixelSize(qRound(13 * k));
        l->setFont(f);
    }
    findChild<QFrame*>(QStringLiteral("ttttFooter"))
        ->setStyleSheet(QStringLiteral("QFrame#ttttFooter { background: #dfe4ea; }"
                                       "QLabel { color: #1b222b; font-weight: bold; padding: 1px 4px;"
                                       "  font-size: %1px; }")
                            .arg(px(12)));
    mylqty->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: %1px;").arg(px(15)));
    lvat->setStyleSheet(QStringLiteral("color: #ff6b5e; font-weight: bold; font-size: %1px;").arg(px(15)));
    for (const char* name : {"unitsCaption", "vatCaption"})
        if (auto* l = findChild<QLabel*>(QString::fromLatin1(name)))
            l->setStyleSheet(QStringLiteral("color: #aeb8c3; font-size: %1px;").arg(px(13)));
    findChild<QFrame*>(QStringLiteral("RzPanel8"))
        ->setStyleSheet(
            QStringLiteral("QFrame#RzPanel8 { background: #111820; border-radius: 4px; }"
                           "QLabel, QCheckBox { color: white; font-weight: bold; font-size: %1px; }"
                           "QLabel#printerCaption { color: #8a96a3; font-weight: normal; }"
                           "QCheckBox::indicator { width: %2px; height: %2px; }")
                .arg(px(13), px(26)));
    lname->setStyleSheet(QStringLiteral("color: #ffd34d; font-size: %1px;").arg(px(15)));
    us->setStyleSheet(QStringLiteral("color: #ff5a4f; font-weight: bold; font-size: %1px;").arg(px(13)));
    showMessage(plabel->text(), messageColour_, plabel->Blinking());
    showPending();
    refreshBills();
}

void Tf_touchcash2::done(int r) {
    // FormCloseQuery: the card queries close; closing is always allowed.
    for (Dataset* d : {stock, categ, loccateg, locstock}) {
        try {
            d->close();
        } catch (const std::exception&) {
        }
    }
    QDialog::done(r);
}

// ---------------------------------------------------------------------------
// Showing the bill

void Tf_touchcash2::showMessage(const QString& text, int colour, bool blinking) {
    const QColor back = tColor(colour);
    messageColour_ = colour;
    plabel->setStyleSheet(QStringLiteral("background: %1; color: %2; font-weight: bold; font-size: %3px;"
                                         "border-radius: 4px;")
                              .arg(css(back), css(readableOn(back)))
                              .arg(qRound(18 * std::max(1.0, scale_))));
    plabel->setText(text);
    plabel->setBlinking(blinking);
}

void Tf_touchcash2::showPending() {
    const Money p = touchcash2::PendingQuantity;
    if (!p.isZero()) {
        lqty->setStyleSheet(
            QStringLiteral("background: #ff0000; color: white; font-weight: bold; font-size: %1px;"
                           "border-radius: 4px;")
                .arg(qRound(20 * std::max(1.0, scale_))));
        lqty->setText(p.toExactString());
        lqty->show();
        lqty->setBlinking(true);
    } else {
        lqty->setBlinking(false);
        lqty->setText(QStringLiteral(" "));
        lqty->setStyleSheet(QStringLiteral("background: %1;").arg(css(tColor(sale::kSilver))));
        lqty->hide();
    }
}

void Tf_touchcash2::showTotals(const sale::TouchTotals& t) {
    mylqty->setText(t.sums.allQty.format(QStringLiteral("0.00")));
    Dataset& bill = *posmodule.CURRFAC;
    Money vat, total, second;
    QString salesMan;
    try {
        if (bill.isActive() && !bill.isEmpty()) {
            vat = bill[QStringLiteral("VAT")].asMoney();
            total = bill[QStringLiteral("TOTAL")].asMoney();
            second = bill[QStringLiteral("us")].asMoney();
            salesMan = bill[QStringLiteral("EXTRANOTE")].asString();
        }
    } catch (const std::exception&) {
    }
    lvat->setText(vat.format(QStringLiteral("#,0.00;-#,0.00")));
    ltotal->setText(total.format(QStringLiteral("#,0.00;-#,0.00")));
    us->setText(QStringLiteral("US$ ") + second.format(QStringLiteral("0.00")));
    us->setBlinking(!second.isZero());
    sbSalesMan->setText(salesMan);
}

void Tf_touchcash2::scheduleRefresh() {
    if (refreshTimer_ && !refreshTimer_->isActive()) refreshTimer_->start();
}

void Tf_touchcash2::refreshNow() {
    if (refreshTimer_) refreshTimer_->stop();
    refreshBills();
    refreshLines();
    try {
        Dataset& bill = *posmodule.CURRFAC;
        const bool any = bill.isActive() && !bill.isEmpty();
        lname->setText(any ? bill[QStringLiteral("NAME")].asString() : QString());
        lname->setBlinking(!lname->text().isEmpty());
        if (any) {
            ltotal->setText(bill[QStringLiteral("TOTAL")].asMoney().format(QStringLiteral("#,0.00;-#,0.00")));
            lvat->setText(bill[QStringLiteral("VAT")].asMoney().format(QStringLiteral("#,0.00;-#,0.00")));
            sbSalesMan->setText(bill[QStringLiteral("EXTRANOTE")].asString());
        }
    } catch (const std::exception& e) {
        qDebug() << "bill display:" << e.what();
    }
}

void Tf_touchcash2::refreshBills() {
    Dataset& bills = *posmodule.CURRFAC;
    auto* row = qobject_cast<QHBoxLayout*>(DBCtrlGrid1->widget()->layout());
    const int n = bills.isActive() ? bills.recordCount() : 0;
    while (billPanels_.size() < n) {
        auto* b = new QPushButton(DBCtrlGrid1->widget());
        b->setObjectName(QStringLiteral("bill%1").arg(billPanels_.size()));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        const double k = scale_ > 0 ? scale_ : 1.0;
        b->setFixedSize(qRound(264 * k), qRound(44 * k));
        const int index = int(billPanels_.size());
        connect(b, &QPushButton::clicked, this, [this, index] { DBCtrlGrid1Click(index); });
        row->insertWidget(row->count() - 1, b);
        billPanels_ << b;
    }
    while (billPanels_.size() > n) delete billPanels_.takeLast();
    if (n == 0) return;
    const Field* autono = bills.findField(QStringLiteral("AUTONO"));
    const Field* name = bills.findField(QStringLiteral("NAME"));
    const Field* table = bills.findField(QStringLiteral("TABLENO"));
    const Field* total = bills.findField(QStringLiteral("TOTAL"));
    if (!autono || !name || !table || !total) return;
    const int current = bills.recNo() - 1;
    for (int i = 0; i < n; ++i) {
        QString who = bills.valueAt(i, name->index()).toString();
        if (who.isEmpty()) who = bills.valueAt(i, table->index()).toString();
        billPanels_[i]->setText(
            QStringLiteral("#%1  %2\n%3")
                .arg(bills.valueAt(i, autono->index()).toString(), who,
                     bills.valueAt(i, total->index()).toMoney().format(QStringLiteral("#,0.00;-#,0.00"))));
        const int font = qRound(13 * std::max(1.0, scale_));
        billPanels_[i]->setStyleSheet(
            (i == current ? QStringLiteral("background: #d0201a; color: white; font-size: %1px;")
                          : QStringLiteral("background: white; color: #c01810; font-size: %1px;"))
                .arg(font));
    }
    if (current >= 0 && current < n) DBCtrlGrid1->ensureWidgetVisible(billPanels_[current], 4, 0);
}

void Tf_touchcash2::refreshLines() {
    Dataset& lines = *posmodule.items;
    Money qty, total;
    int count = 0;
    bool discounts = false;
    if (lines.isActive()) {
        try {
            count = lines.recordCount();
            const int q = lines.fieldByName(QStringLiteral("QTY")).index();
            const int t = lines.fieldByName(QStringLiteral("TOTAL")).index();
            const int d = lines.fieldByName(QStringLiteral("DISCOUNT")).index();
            for (int row = 0; row < count; ++row) {
                qty += lines.valueAt(row, q).toMoney();
                total += lines.valueAt(row, t).toMoney();
                discounts |= !lines.valueAt(row, d).toMoney().isZero();
            }
        } catch (const std::exception&) {
        }
    }
    // The "%" column only when a line has a discount: the description needs the room.
    tttt->setColumnHidden(3, !discounts);
    footerCount->setText(width() / 4 >= 300 ? QStringLiteral("%1 lines").arg(count) : QString::number(count));
    footerCount->setToolTip(QStringLiteral("%1 lines").arg(count));
    footerQty->setText(QStringLiteral("Qty ") + qty.toExactString());
    footerTotal->setText(total.format(QStringLiteral("#,0.00;-#,0.00")));
    const int current = lines.isActive() && !lines.isEditing() ? lines.recNo() - 1 : -1;
    if (current >= 0 && current < ttttDBTableView1->rowCount()) {
        const QModelIndex i = ttttDBTableView1->index(current, 1);
        tttt->selectionModel()->setCurrentIndex(
            i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        tttt->scrollTo(i);
    }
}

void Tf_touchcash2::refreshCategories() {
    auto* grid = qobject_cast<QGridLayout*>(DBCtrlGrid2->widget()->layout());
    const int n = categ->isActive() ? categ->recordCount() : 0;
    const int columns = 7;
    int rows = posmodule.settingInt(QStringLiteral("CATCOL"));
    if (rows <= 0) rows = 3;
    // Fewer categories than the strip holds: the tiles share its height.
    const int used = std::clamp((n + columns - 1) / columns, 1, rows);
    const int stripHeight = DBCtrlGrid2->height() - 4;
    const int tileHeight = std::max(36, (stripHeight - (used - 1) * 4) / used);
    const double k = scale_ > 0 ? scale_ : 1.0;
    QColor back = tColor(kTileColour), ink = Qt::white;
    try {
        if (!posmodule.setting(QStringLiteral("CATCOLOR")).isEmpty())
            back = tColor(int(posmodule.settingMoney(QStringLiteral("CATCOLOR")).roundToInt()));
        if (!posmodule.setting(QStringLiteral("CATFONTCOLOR")).isEmpty())
            ink = tColor(int(posmodule.settingMoney(QStringLiteral("CATFONTCOLOR")).roundToInt()));
    } catch (const std::exception&) {
    }
    const QString style =
        QStringLiteral(
            "QPushButton { background: %1; color: %2; font-size: %5px; font-weight: bold;"
            "  border-radius: 6px; border: 1px solid #1b222b; }"
            "QPushButton:checked { background: %3; color: %4; }")
            .arg(css(back), css(ink), css(tColor(kTileSelected)), css(readableOn(tColor(kTileSelected))))
            .arg(qRound(17 * k));
    while (tiles_.size() < n) {
        auto* b = new QPushButton(DBCtrlGrid2->widget());
        b->setObjectName(QStringLiteral("tile%1").arg(tiles_.size()));
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        const int index = int(tiles_.size());
        categoryTiles->addButton(b, index);
        connect(b, &QPushButton::clicked, this, [this, index] { DBCtrlGrid2Click(index); });
        grid->addWidget(b, index / columns, index % columns);
        tiles_ << b;
    }
    while (tiles_.size() > n) delete tiles_.takeLast();
    grid->setSpacing(4);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int c = 0; c < columns; ++c) grid->setColumnStretch(c, 1);
    const Field* descr = categ->isActive() ? categ->findField(QStringLiteral("DESCR")) : nullptr;
    const int current = categ->isActive() ? categ->recNo() - 1 : -1;
    for (int i = 0; i < n; ++i) {
        tiles_[i]->setText(descr ? categ->valueAt(i, descr->index()).toString() : QString());
        tiles_[i]->setFixedHeight(tileHeight);
        tiles_[i]->setStyleSheet(style);
        tiles_[i]->setChecked(i == current);
    }
    if (n > 0) grid->setRowStretch((n - 1) / columns + 1, 1);
}

void Tf_touchcash2::backToEntry() {
    if (e_bar && e_bar->isEnabled() && isVisible()) e_bar->setFocus();
}

void Tf_touchcash2::setPanelsEnabled(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{keypad, s, RzPanel10,
                                                      findChild<QFrame*>(QStringLiteral("commands"))})
        if (w) w->setEnabled(on);
}

// ---------------------------------------------------------------------------
// The totals and the entry

void Tf_touchcash2::RzDBGrid1Exit() {
    session.totals();
    try {
        Query1->close();
    } catch (const std::exception&) {
    }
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
    try {
        Dataset& bills = *posmodule.CURRFAC;
        if (bills.isActive() && bill >= 0 && bill < bills.recordCount()) bills.setRecNo(bill + 1);
    } catch (const std::exception& e) {
        qWarning() << "bill strip:" << e.what();
    }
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

#include "p_touchcash2.moc"
