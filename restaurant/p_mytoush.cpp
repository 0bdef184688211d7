/*
 * Builds and runs the tables board. TableCardModel reads each MYREST row by column name and
 * returns a colour, a heading and a list of lines. TableCardDelegate paints those as a fixed-size
 * card, and CardGrid prints its empty text when it has no rows. The constructor builds the top
 * bar, the left column, the centre, the right panel and the status bar, then connects the buttons.
 * It then reads bills, halls, user mode, delivery and cards in a fixed order. Most commands hand
 * their work to the TablesBoard member and end with refreshCards, which reopens the cards, resets
 * the model, refreshes deliveries and rewrites the counts.
 */
#include "restaurant/p_mytoush.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "data/p_posmodule.h"
#include "data/users.h"
#include "platform/dialogs.h"
#include "platform/translator.h"
#include "platform/windowtexts.h"
#include "restaurant/callerlink.h"
#include "restaurant/cardpaint.h"
#include "restaurant/mobilepanel.h"
#include "restaurant/tablebill_launch.h"
#include "sale/bill.h"
#include "sale/commandcolumn.h"
#include "sale/linecommands.h"
#include "sale/saleloops.h"
#include "sale/touchcash_launch.h"
#include "ui/figurelabel.h"
#include "ui/fillscreen.h"
#include "ui/theme.h"

using db::Value;

namespace restaurant {

namespace {

// Every card has this fixed size: sizeHint returns it, and the grids rely on it through uniform
// item sizes.
constexpr int kCardWidth = 156;
constexpr int kCardHeight = 176;
// Passed through windowsColour to give the table grid its ground colour.
constexpr int kCardGround = 6974058;  // behind the cards

// These captions are kept as written; they are translated where they are drawn, in captions() for
// the cards and in showCounts for the status bar.
const QString kTableCaption = platform::windowText("Table: ");
const QString kNetCaption = platform::windowText("Net: ");
const QString kChefCaption = platform::windowText("Chef : ");
const QString kToCaption = platform::windowText("To : ");
const QString kTablesCaption = platform::windowText("Tables:");
const QString kCountCaption = platform::windowText("Count:");
const QString kCoverCaption = platform::windowText("Cover:");
const QString kTotalCaption = platform::windowText("Total : ");
const QString kNoTables = platform::windowText("No Active Tables");
const QString kNoDeliveries = platform::windowText("No Delivery Order");
const QString kNoMobileOrders = platform::windowText("No Mobile Order");

// A card's time in the clock of the board's language.
QString timeText(const QObject* card, const Value& v) {
    // A null value gives an empty text, which the card's lines use to leave out the "To" caption.
    if (v.isNull()) return QString();
    // The value may hold a bare time or a date-time; when toTime is not valid, the time part of
    // the date-time is used.
    const QTime t = v.toTime().isValid() ? v.toTime() : v.toDateTime().time();
    return platform::translator().timeText(card, t);
}

// A label coloured like the card state it names, so the status bar's legend matches the cards'
// grounds.
QLabel* legend(const QString& text, int colour, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    const QColor c = windowsColour(colour);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(76);
    l->setFont(ui::theme::font(14, true));
    l->setMargin(4);
    ui::theme::setDataColours(l, c);
    return l;
}

}  // namespace

// ---------------------------------------------------------------------------
// Cards

TableCardModel::TableCardModel(Dataset& cards, QObject* parent) : QAbstractListModel(parent), cards_(cards) {
    // A change of language drops the cached captions, so the next data() call builds them again in
    // the new language.
    connect(&platform::translator(), &platform::Translator::languageChanged, this,
            [this] { captions_.reset(); });
}

const TableCardModel::Captions& TableCardModel::captions() const {
    // The captions are built lazily, on the first data() call after a reload or a change of
    // language; the mutable optional lets the const data() fill them.
    if (!captions_) {
        const platform::Translator& t = platform::translator();
        // When the translator does not cover this model, the captions stay untranslated and
        // figures are never reordered.
        const bool covered = t.covers(this);
        auto tr = [&](const QString& text) { return covered ? t.tr(text) : text; };
        captions_ = Captions{tr(kTableCaption), tr(kNetCaption), tr(kChefCaption), tr(kToCaption),
                             covered && t.isRightToLeft()};
    }
    return *captions_;
}

QString TableCardModel::figure(const QString& text) const {
    // Only non-empty texts in right-to-left mode go through leftToRight; everything else is
    // returned unchanged.
    if (!captions().rightToLeft || text.isEmpty()) return text;
    return platform::Translator::leftToRight(text);
}

int TableCardModel::rowCount(const QModelIndex& parent) const {
    // The model is a flat list: a child index, or a dataset that is not active, gives no rows.
    if (parent.isValid() || !cards_.isActive()) return 0;
    return cards_.recordCount();
}

QVariant TableCardModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !cards_.isActive()) return {};
    const int row = index.row();
    // Each column is looked up by name on every call; a missing column yields a default Value, so
    // the card still draws with that part blank.
    auto v = [&](const QString& column) {
        const Field* f = cards_.findField(column);
        return f ? cards_.valueAt(row, f->index()) : Value();
    };
    // The ground colour comes from PRN, the state column and mytime2 through cardColour, then
    // windowsColour.
    if (role == ColourRole)
        return windowsColour(
            cardColour(v("PRN").toString(), v(sale::kStateColumn).toString(), int(v("mytime2").toInt())));
    if (role == Qt::DisplayRole) return v("TABLENO").toString();
    if (role == HeadingRole) return captions().table + figure(v("TABLENO").toString());
    if (role == LinesRole) {
        const Captions& c = captions();
        QStringList lines;
        lines << c.net + figure(Field::displayTextOf(v("TOTAL"), QStringLiteral("#,0.00;-#,0.00")))
              << figure(v("mytime").toString()) << figure(timeText(this, v("CREATETIME")))
              << v("NAME").toString() << c.chef + v("CHEF").toString();
        // With no LASTTIME the last line is an empty string rather than missing, so a card always
        // has six lines.
        const QString to = timeText(this, v("LASTTIME"));
        lines << (to.isEmpty() ? QString() : c.to + figure(to));
        return lines;
    }
    return {};
}

void TableCardModel::reload() {
    // A reset makes the views ask again for rowCount and every card's data after the board has
    // reopened MYREST.
    captions_.reset();
    beginResetModel();
    endResetModel();
}

void TableCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    // The painter's state is saved and restored so that the changes made here do not reach the
    // next card the view paints.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The card's lines run in the view's direction: in a right-to-left
    // window a caption stands at the right, its figure beside it.
    p->setLayoutDirection(option.direction);
    // The card is inset 4 pixels on each side, which leaves a gap between neighbouring cards in
    // the grid.
    const QRectF card = QRectF(option.rect).adjusted(4, 4, -4, -4);
    const QColor ground = index.data(TableCardModel::ColourRole).value<QColor>();
    paintCardGround(p, card, ground, option.state & QStyle::State_Selected, 8);
    // Text ink is chosen to stay readable on the card's ground colour.
    const QColor ink = ui::theme::readableOn(ground);
    p->setPen(ink);
    QRectF area = card.adjusted(8, 6, -8, -6);
    const QString table = index.data(TableCardModel::HeadingRole).toString();
    const QFont big = headingFont(table, area.width(), 22, 10);
    p->setFont(big);
    // The heading's height sets where the first line starts, 2 pixels below it.
    const qreal head = QFontMetricsF(big).height();
    p->drawText(QRectF(area.left(), area.top(), area.width(), head), Qt::AlignLeft | Qt::AlignVCenter, table);
    const QFont small = ui::theme::font(14);
    const QFont bold = ui::theme::font(15, true);
    qreal y = area.top() + head + 2;
    const QStringList lines = index.data(TableCardModel::LinesRole).toStringList();
    // Each line takes one font height and is elided at the right when it is wider than the card;
    // lines that run past the card's height are not clipped here.
    for (int i = 0; i < lines.size(); ++i) {
        // The net amount shrinks rather than lose a digit.
        const QFont f = i == 0 ? headingFont(lines[i], area.width(), bold.pixelSize(), 8) : small;
        p->setFont(f);
        const QFontMetricsF fm(f);
        p->drawText(QRectF(area.left(), y, area.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    fm.elidedText(lines[i], Qt::ElideRight, area.width()));
        y += fm.height();
    }
    p->restore();
}

// The size does not depend on the data, so a long name is elided rather than making its card
// bigger.
QSize TableCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {kCardWidth, kCardHeight};
}

// Icon mode with wrapping and Adjust makes the cards flow left to right and wrap again when the
// view is resized; Static keeps them from being dragged.
CardGrid::CardGrid(const QString& emptyText, QWidget* parent) : QListView(parent), emptyText_(emptyText) {
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSpacing(2);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void CardGrid::paintEvent(QPaintEvent* e) {
    QListView::paintEvent(e);
    // The empty text is drawn only when there is no model or it has no rows; otherwise the normal
    // painting stands.
    if (model() && model()->rowCount() > 0) return;
    QPainter p(viewport());
    p.setPen(ui::theme::kBase);
    p.setFont(ui::theme::font(20, true));
    // A long text in the board's language takes a second line rather than lose its ends.
    p.drawText(viewport()->rect().adjusted(8, 0, -8, 0), Qt::AlignCenter | Qt::TextWordWrap,
               platform::translator().tr(this, emptyText_));
}

// The board lives on the stack: exec blocks until it closes, and its destructor then releases the
// caller-ID link and closes the cards.
void showTablesBoard(Tposmodule& m, QWidget* parent) {
    Tf_mytoush board(m, parent);
    ui::fillScreen(board, parent);
    board.exec();
}

}  // namespace restaurant

using namespace restaurant;

// ---------------------------------------------------------------------------
// Creation

Tf_mytoush::Tf_mytoush(Tposmodule& module, QWidget* parent) : QDialog(parent), board(module), m(module) {
    setObjectName(QStringLiteral("f_mytoush"));
    setWindowTitle(QStringLiteral("Pos Touch"));
    // A frameless dialog, sized to the screen by fillScreen before exec.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFont(ui::theme::font(14));
    // The ground through the palette: a style sheet here would reach every
    // dialog the board opens.
    QPalette ground = palette();
    ground.setColor(QPalette::Window, ui::theme::kScreen);
    setPalette(ground);
    // Without autofill the palette's Window colour would not be painted behind the board.
    setAutoFillBackground(true);

    // Everything stands on one dark frame: its sheet reaches only the
    // board's own controls, never a dialog the board opens.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* groundFrame = new QFrame(this);
    groundFrame->setObjectName(QStringLiteral("ground"));
    ui::theme::setLook(groundFrame, "board");
    outer->addWidget(groundFrame);
    auto* page = new QVBoxLayout(groundFrame);
    page->setContentsMargins(6, 6, 6, 6);
    page->setSpacing(6);

    // Top bar: the hall cards, then Exit, Log Off and Delivery.
    auto* top = new QFrame(groundFrame);
    top->setObjectName(QStringLiteral("topBar"));
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    // The hall buttons are 59 pixels high and scroll sideways only: the height is fixed at 66 and
    // the vertical bar is off.
    auto* hallScroll = new QScrollArea(top);
    hallScroll->setFrameShape(QFrame::NoFrame);
    hallScroll->setWidgetResizable(true);
    hallScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    hallScroll->setFixedHeight(66);
    hallScroll->viewport()->setAutoFillBackground(false);
    DBCtrlGrid1 = new QFrame(hallScroll);
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    DBCtrlGrid1->setAutoFillBackground(false);
    new QHBoxLayout(DBCtrlGrid1);
    DBCtrlGrid1->layout()->setContentsMargins(0, 0, 0, 0);
    hallScroll->setWidget(DBCtrlGrid1);
    // The group is exclusive, so only one hall is checked; idClicked passes the id, which
    // buildHalls sets to the hall's row.
    hallButtons = new QButtonGroup(this);
    hallButtons->setExclusive(true);
    connect(hallButtons, &QButtonGroup::idClicked, this, &Tf_mytoush::hallClick);
    topRow->addWidget(hallScroll, 1);
    // Every top button gets a fixed size and autoDefault off, so Enter never presses one of them
    // by default.
    auto topButton = [&](QPushButton*& b, const char* name, const QString& caption) {
        b = new QPushButton(caption, top);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(130, 59);
        b->setFont(ui::theme::font(16, true));
        b->setAutoDefault(false);
        topRow->addWidget(b);
    };
    topButton(RzBitBtn3, "RzBitBtn3", QStringLiteral("Exit"));
    topButton(RzBitBtn6, "RzBitBtn6", QStringLiteral("Log Off"));
    topButton(RzBitBtn13, "RzBitBtn13", QStringLiteral("Delivery"));
    page->addWidget(top);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(6);
    page->addLayout(middle, 1);

    // Left column.
    auto* column = new touch::CommandColumn(groundFrame);
    column->setObjectName(QStringLiteral("commands"));
    column->setFixedWidth(130);
    RzBitBtn2 = column->add("RzBitBtn2", QStringLiteral("Open Table"));
    RzBitBtn1 = column->add("RzBitBtn1", QStringLiteral("Booking"));
    RzBitBtn7 = column->add("RzBitBtn7", QStringLiteral("Manage"));
    RzBitBtn9 = column->add("RzBitBtn9", QStringLiteral("Print"));
    RzBitBtn10 = column->add("RzBitBtn10", QStringLiteral("Drawer"));
    // A disabled entry with no caption separates Refresh from the other commands.
    column->add("spacer", QString(), 3)->setEnabled(false);
    RzBitBtn12 = column->add("RzBitBtn12", QStringLiteral("Refresh"));
    // The bold font is applied to every button the column holds, the blank entry included.
    for (QPushButton* b : column->findChildren<QPushButton*>()) b->setFont(ui::theme::font(16, true));
    middle->addWidget(column);

    // Centre: the table cards and their count.
    RzPanel5 = new QFrame(groundFrame);
    RzPanel5->setObjectName(QStringLiteral("RzPanel5"));
    auto* centre = new QVBoxLayout(RzPanel5);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->setSpacing(0);
    cxGrid1 = new CardGrid(kNoTables, RzPanel5);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    ui::theme::setDataColours(cxGrid1, windowsColour(kCardGround), ui::theme::kBase);
    // The model is parented to the grid that shows it and reads the board's MYREST directly.
    cxGrid1DBCardView1 = new TableCardModel(board.MYREST, cxGrid1);
    cxGrid1DBCardView1->setObjectName(QStringLiteral("cxGrid1DBCardView1"));
    cxGrid1->setModel(cxGrid1DBCardView1);
    cxGrid1->setItemDelegate(new TableCardDelegate(cxGrid1));
    // activated as well as clicked lets a card be opened from the keyboard too.
    connect(cxGrid1, &QListView::clicked, this, &Tf_mytoush::cxGrid1DBCardView1CellClick);
    connect(cxGrid1, &QListView::activated, this, &Tf_mytoush::cxGrid1DBCardView1CellClick);
    centre->addWidget(cxGrid1, 1);
    cardFooter = new QLabel(RzPanel5);
    cardFooter->setObjectName(QStringLiteral("cardFooter"));
    cardFooter->setProperty("translate", false);  // written in the language (showCounts)
    cardFooter->setFont(ui::theme::font(15, true));
    cardFooter->setContentsMargins(8, 4, 8, 4);
    cardFooter->setAutoFillBackground(true);
    QPalette footer = cardFooter->palette();
    footer.setColor(QPalette::Window, ui::theme::kDeep);
    cardFooter->setPalette(footer);
    centre->addWidget(cardFooter);
    middle->addWidget(RzPanel5, 1);

    // Right panel: delivery and mobile orders.
    RzPanel4 = new QFrame(groundFrame);
    RzPanel4->setObjectName(QStringLiteral("RzPanel4"));
    // The right panel has a fixed width in the restaurant view.
    RzPanel4->setFixedWidth(kRightPanelWidth);
    auto* right = new QVBoxLayout(RzPanel4);
    right->setContentsMargins(4, 4, 4, 4);
    right->setSpacing(4);
    RzPanel7 = new QFrame(RzPanel4);
    RzPanel7->setObjectName(QStringLiteral("RzPanel7"));
    auto* buttons = new QVBoxLayout(RzPanel7);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    auto rightButton = [&](QPushButton*& b, const char* name, const QString& caption) {
        b = new QPushButton(caption, RzPanel7);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumHeight(50);
        b->setFont(ui::theme::font(16, true));
        b->setAutoDefault(false);
        buttons->addWidget(b);
    };
    rightButton(RzBitBtn4, "RzBitBtn4", QStringLiteral("New Delivery"));
    rightButton(RzBitBtn8, "RzBitBtn8", QStringLiteral("Driver Manager"));
    rightButton(RzBitBtn14, "RzBitBtn14", QStringLiteral("Delivery By No"));
    // The blank entry is kept only long enough to disable it and set its height.
    QPushButton* spacer = nullptr;
    rightButton(spacer, "RzBitBtn16", QString());
    spacer->setEnabled(false);
    spacer->setMinimumHeight(10);
    rightButton(RzBitBtn5, "RzBitBtn5", QStringLiteral("Cash Invoice"));
    // "Mobile" is a button named Label1; the pointing cursor marks it as clickable.
    rightButton(Label1, "Label1", QStringLiteral("Mobile"));
    Label1->setMinimumHeight(36);
    Label1->setCursor(Qt::PointingHandCursor);
    // In the delivery view the column stands beside the cards: its buttons
    // keep to the top.
    buttons->addStretch(1);
    right->addWidget(RzPanel7);
    cxGrid2 = new CardGrid(kNoDeliveries, RzPanel4);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    // The stretch factors give the delivery cards two thirds of the panel's free height and the
    // mobile cards one third.
    right->addWidget(cxGrid2, 2);
    cxGrid3 = new CardGrid(kNoMobileOrders, RzPanel4);
    cxGrid3->setObjectName(QStringLiteral("cxGrid3"));
    right->addWidget(cxGrid3, 1);
    middle->addWidget(RzPanel4);

    // Status bar: the legend, the counts and Minimize.
    RzPanel3 = new QFrame(groundFrame);
    RzPanel3->setObjectName(QStringLiteral("RzPanel3"));
    RzPanel3->setAutoFillBackground(true);
    auto* status = new QHBoxLayout(RzPanel3);
    status->setContentsMargins(6, 4, 6, 4);
    // The legend uses the same cardcolour constants as the card grounds.
    status->addWidget(legend(QStringLiteral("Normal"), cardcolour::kNormal, RzPanel3));
    status->addWidget(legend(QStringLiteral("Printed"), cardcolour::kPrinted, RzPanel3));
    status->addWidget(legend(QStringLiteral("Booked"), cardcolour::kBooked, RzPanel3));
    RzBitBtn11 = new QPushButton(QStringLiteral("Mobile Auto Order"), RzPanel3);
    RzBitBtn11->setObjectName(QStringLiteral("RzBitBtn11"));
    RzBitBtn11->setMinimumHeight(44);
    RzBitBtn11->setFont(ui::theme::font(14, true));
    status->addWidget(RzBitBtn11);
    // The counts take the rest of the bar, standing at its right; on a
    // narrow screen their font shrinks rather than push the bar past its
    // edge.
    countPanel = new ui::FigureLabel(RzPanel3);
    countPanel->setObjectName(QStringLiteral("countPanel"));
    countPanel->setProperty("translate", false);
    countPanel->setFont(ui::theme::font(18, true));
    countPanel->setPixelRange(18, 10);
    countPanel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The counts and the total each take stretch 2 and share the width that is left in the bar.
    status->addWidget(countPanel, 2);
    status->addSpacing(12);
    totalPanel = new ui::FigureLabel(RzPanel3);
    totalPanel->setObjectName(QStringLiteral("totalPanel"));
    totalPanel->setProperty("translate", false);
    totalPanel->setFont(ui::theme::font(20, true));
    totalPanel->setPixelRange(20, 10);
    totalPanel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    status->addWidget(totalPanel, 2);
    status->addSpacing(12);
    RzBitBtn15 = new QPushButton(QStringLiteral("Minimize"), RzPanel3);
    RzBitBtn15->setObjectName(QStringLiteral("RzBitBtn15"));
    RzBitBtn15->setMinimumHeight(44);
    RzBitBtn15->setFont(ui::theme::font(14, true));
    status->addWidget(RzBitBtn15);
    page->addWidget(RzPanel3);

    // Repeated over the whole dialog so that no button, the command column's included, becomes the
    // default button for Enter.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);

    connect(RzBitBtn2, &QPushButton::clicked, this, &Tf_mytoush::RzBitBtn2Click);
    connect(RzBitBtn1, &QPushButton::clicked, this, &Tf_mytoush::RzBitBtn1Click);
    connect(RzBitBtn9, &QPushButton::clicked, this, &Tf_mytoush::RzBitBtn9Click);
    connect(RzBitBtn10, &QPushButton::clicked, this, &Tf_mytoush::RzBitBtn10Click);
    connect(RzBitBtn5, &QPushButton::clicked, this, &Tf_mytoush::RzBitBtn5Click);
    connect(RzBitBtn6, &QPushButton::clicked, this, &Tf_mytoush::RzBitBtn6Click);
    connect(RzBitBtn12, &QPushButton::clicked, this, &Tf_mytoush::RzBitBtn12Click);
    connect(RzBitBtn15, &QPushButton::clicked, this, &Tf_mytoush::RzBitBtn15Click);
    connect(RzBitBtn3, &QPushButton::clicked, this, &Tf_mytoush::RzBitBtn3Click);
    connect(RzBitBtn7, &QPushButton::clicked, this, &Tf_mytoush::RzBitBtn7Click);

    // In the language before anything is read: the counts and cards it
    // writes at once are in the language from the first showing.
    platform::translator().add(this);
    // Every bill is shown before the cards are read, and the current contact id is reset to 0.
    sale::showEveryBill(m);
    m.CurrentContactId = 0;
    // Halls come before the cards, because the cards are read for the hall that is current in
    // ZALE.
    buildHalls();
    applyUserMode();
    setUpDelivery();
    refreshCards();
    attachMobileOrders();
    attachCallerId();
    // FormCreate: the layout store is active for a user who may design.
    try {
        // If the right check throws, the error is logged and toushOn_ stays false, so the layout
        // is neither restored now nor saved on close.
        toushOn_ = users::hasRight(*m.touser, QStringLiteral("UDESIGN"), users::Reading::YesNo);
    } catch (const std::exception& e) {
        qWarning() << "tables board, UDESIGN:" << e.what();
    }
    // The three grids are registered with the layout store, then their saved layout is applied.
    if (toushOn_) {
        for (QListView* cards : {static_cast<QListView*>(cxGrid1), static_cast<QListView*>(cxGrid2),
                                 static_cast<QListView*>(cxGrid3)})
            toush.add(cards);
        toush.restore();
    }
    // The captions the board writes itself follow a change of language.
    connect(&platform::translator(), &platform::Translator::languageChanged, this, [this] {
        showCounts();
        for (QListView* cards : {static_cast<QListView*>(cxGrid1), static_cast<QListView*>(cxGrid2),
                                 static_cast<QListView*>(cxGrid3)})
            cards->viewport()->update();
    });
}

void Tf_mytoush::done(int r) {
    // The layout is saved before the dialog closes; accept, through Exit, closes by this path too.
    if (toushOn_) toush.save();
    QDialog::done(r);
}

void Tf_mytoush::attachMobileOrders() {
    // The mobile panel is given the whole board to work on.
    mobile = new MobilePanel(*this);
}

void Tf_mytoush::attachCallerId() {
    callerId = new CallerIdLink(*this);
    // If the caller-ID link fails to open, the failure is shown, and construction goes on.
    ui::show(callerId->open());
}

Tf_mytoush::~Tf_mytoush() {
    // The incoming-call window outlives the board.
    if (callerId) callerId->release();
    board.closeCards();
}

void Tf_mytoush::buildHalls() {
    // The old hall buttons are taken out of the group and deleted before new ones are made.
    for (QAbstractButton* b : hallButtons->buttons()) {
        hallButtons->removeButton(b);
        delete b;
    }
    Dataset& halls = *m.ZALE;
    const Outcome o = attempt(QStringLiteral("The halls could not be read."), [&] {
        // ZALE is opened only when it is not already active; on failure the error is shown and no
        // hall button is made.
        if (!halls.isActive()) halls.open();
    });
    if (!ui::show(o)) return;
    // recNo counts from 1, and an empty dataset gives 0, which matches no button. For example,
    // recNo 2 checks the button for row 1.
    const int current = halls.isEmpty() ? 0 : halls.recNo();
    const int name = halls.fieldByName(QStringLiteral("NAME")).index();
    for (int row = 0; row < halls.recordCount(); ++row) {
        auto* b = new QPushButton(halls.valueAt(row, name).toString(), DBCtrlGrid1);
        b->setObjectName(QStringLiteral("hall%1").arg(row + 1));
        b->setProperty("translate", false);  // a hall's name as the restaurant gave it
        b->setCheckable(true);
        b->setFixedSize(193, 59);
        b->setFont(ui::theme::font(18, true));
        b->setAutoDefault(false);
        b->setChecked(row + 1 == current);
        // The button's id is its 0-based row; hallClick turns it back into the record number with
        // row + 1.
        hallButtons->addButton(b, row);
        DBCtrlGrid1->layout()->addWidget(b);
    }
    static_cast<QHBoxLayout*>(DBCtrlGrid1->layout())->addStretch(1);
}

void Tf_mytoush::applyUserMode() {
    // Only the exact text "True" counts as the restaurant closing.
    const bool closing = m.setting(QStringLiteral("CLOSINGREST")) == QLatin1String("True");
    // The full board appears only when the restaurant is not closing and the user is not in waiter
    // mode.
    const bool full = !closing && !waiterMode(m);
    // The delivery view is the right-hand panel alone: without the panel (a
    // waiter, the restaurant closing) the board keeps to the restaurant view
    // and offers no switch to an empty screen.
    if (!full && RzPanel5->isHidden()) showDeliveryView(false);
    RzPanel4->setVisible(full);
    RzBitBtn7->setVisible(full);
    RzBitBtn13->setVisible(full);
    // "Mobile Auto Order" is hidden only while the restaurant is closing; waiters still see it.
    RzBitBtn11->setVisible(!closing);
}

void Tf_mytoush::refreshCards() {
    // The outcome of opening is shown last, after the model and the counts have been refreshed
    // from whatever the dataset now holds.
    const Outcome o = board.openCards();
    cxGrid1DBCardView1->reload();
    refreshDeliveries();
    showCounts();
    ui::show(o);
}

void Tf_mytoush::showCounts() {
    // Uses the model's row count, which is 0 while MYREST is not active.
    const int cards = cxGrid1DBCardView1->rowCount();
    // Captions in the board's language, figures as they are.
    const platform::Translator& t = platform::translator();
    cardFooter->setText(t.tr(this, kTablesCaption) + QLatin1Char(' ') +
                        t.figure(this, QString::number(cards)));
    // Captions go through tr and figures through figure, so the numbers keep their order in a
    // right-to-left language.
    const TableCounts c = board.counts();
    countPanel->setText(t.tr(this, kCountCaption) + QLatin1Char(' ') +
                        t.figure(this, QString::number(c.count)) + QStringLiteral("   ") +
                        t.tr(this, kCoverCaption) + QLatin1Char(' ') +
                        t.figure(this, QString::number(c.cover)));
    totalPanel->setText(t.tr(this, kTotalCaption) + t.figure(this, c.total.toString()));
}

// ---------------------------------------------------------------------------
// Commands

void Tf_mytoush::hallClick(int row) {
    Dataset& halls = *m.ZALE;
    // A failure to move to the hall is shown, but the cards are still read again afterwards.
    const Outcome o =
        attempt(QStringLiteral("The halls could not be read."), [&] { halls.setRecNo(row + 1); });
    ui::show(o);
    refreshCards();
}

void Tf_mytoush::RzBitBtn2Click() {
    // The board runs the table bill through this callback, passing whether the table is new; the
    // user mode and the cards are then applied again.
    board.runOpenTable([this](bool newTable) { return showTableBill(m, this, newTable); });
    applyUserMode();
    refreshCards();
}

void Tf_mytoush::cxGrid1DBCardView1CellClick(const QModelIndex& card) {
    // An invalid index does nothing; the card's row is the same as the MYREST row that
    // runBOpenCard receives.
    if (!card.isValid()) return;
    board.runOpenCard(card.row(), [this](bool newTable) { return showTableBill(m, this, newTable); });
    applyUserMode();
    refreshCards();
}

void Tf_mytoush::RzBitBtn1Click() {
    board.runBooking();
    refreshCards();
}

void Tf_mytoush::RzBitBtn9Click() {
    board.runPrint([this] { printTableBill(m, this); });
    refreshCards();
}

void Tf_mytoush::RzBitBtn10Click() {
    // When the drawer does not open, the failure is shown with its reason and nothing else
    // changes.
    if (!sale::openDrawer(m))
        ui::show(Outcome::failed(QStringLiteral("The drawer could not be opened."),
                                 QStringLiteral("drawer.fr3 did not print.")));
}

void Tf_mytoush::RzBitBtn5Click() {
    // The touch cash screen, whatever the main window's launcher would open.
    sale::runTouchCash(
        m, [this](bool multiPrice) { return showTouchCashScreen(m, this, multiPrice); }, false);
    // After the touch cash screen closes, every bill is shown again and the cards are reread.
    sale::showEveryBill(m);
    refreshCards();
}

void Tf_mytoush::RzBitBtn6Click() {
    board.logOff();
    applyUserMode();
    refreshCards();
}

void Tf_mytoush::RzBitBtn12Click() {
    refreshCards();
}

void Tf_mytoush::RzBitBtn15Click() {
    // The board is minimized together with the top-level window of its parent, if it has one.
    showMinimized();
    if (parentWidget()) parentWidget()->window()->showMinimized();
}

void Tf_mytoush::RzBitBtn3Click() {
    // accept closes through done, which saves the layout when the store is in use.
    accept();
}
