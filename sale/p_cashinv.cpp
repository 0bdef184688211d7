/*
 * Provides the cash invoice touch screen, a frameless dialog whose bill logic lives in its
 * sale::CashInvoice session. The widgets send their actions to the session and then redraw. A code
 * typed or scanned into e_bar goes to session.enter. Keypad keys, buttons and function-key actions
 * all end in command() by caption text. Payment runs through payll, then the tender dialog, then
 * bokClick, which closes the bill and accepts or rejects the dialog. Label updates triggered by
 * the bill and line datasets are gathered by a zero-interval single-shot timer, and a serial scale
 * can fill the entry field.
 */
#include "sale/p_cashinv.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDebug>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSerialPort>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/moduleevents.h"
#include "data/p_posmodule.h"
#include "data/stockrefresh.h"
#include "platform/dialogs.h"
#include "platform/report/report.h"
#include "platform/serialport.h"
#include "platform/translator.h"
#include "platform/windowtexts.h"
#include "sale/billstrip.h"
#include "sale/linecommands.h"
#include "sale/multiprice.h"
#include "sale/p_touchcash.h"
#include "sale/stocksearch.h"
#include "ui/bublinkinglabel.h"
#include "ui/figuredelegate.h"
#include "ui/figurelabel.h"
#include "ui/fillscreen.h"
#include "ui/marquee.h"
#include "ui/p_repmodule.h"
#include "ui/reportpreview.h"
#include "ui/theme.h"

namespace {

// Caption of the picture zoom dialog opened from im1Click.
const QString kZoomCaption = platform::windowText("Zoom");
// Settings the window shows as words of the language: the printer switch
// and the VAT type. Any other stored value shows as stored.
const QStringList kSettingWords = {platform::windowText("ON"), platform::windowText("OFF"),
                                   platform::windowText("TTC"), platform::windowText("NOTTC")};

// Turns a stored colour number into the theme's colour.
QColor tColor(int c) {
    return ui::theme::stored(c);
}

// This fixed text scrolls in the marquee and is not built from buildMenu's entries, so changing a
// shortcut there leaves it unchanged.
const QString kStatusText = QStringLiteral(
    "F3 Open Cash Drawer . F6 Delete Last . F9 Void Current Item. F10 Stock Refresf. F5 Discount To All "
    "Item. "
    "F8 New Invoice .Ctrl+P Print On/Off .");

// The lines grid's model over the lines model: its own column captions, and
// a reload of the lines shown as the rows that came or went plus changed
// values, so that the grid keeps its columns and does not lay itself out
// again at every line.
class LineColumns : public QAbstractTableModel {
public:
    // rows_ is the row count the view has been told of; it starts at the source's count.
    LineColumns(DatasetModel* source, QObject* parent) : QAbstractTableModel(parent), source_(source) {
        rows_ = source->rowCount();
        // A language change re-announces every column header so the captions are translated again.
        connect(&platform::translator(), &platform::Translator::languageChanged, this,
                [this] { emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1); });
        // A source reset becomes row inserts or removes plus changed values through follow,
        // instead of a reset of this model.
        connect(source, &QAbstractItemModel::modelReset, this, &LineColumns::follow);
        connect(source, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& a, const QModelIndex& b) {
                    // Changes are clipped to the rows the view knows. For example, with rows_ 3
                    // and source rows 1 to 5 changed, only rows 1 to 2 are announced; a change
                    // starting at row 3 or later is dropped.
                    if (a.row() < rows_)
                        emit dataChanged(index(a.row(), a.column()),
                                         index(std::min(b.row(), rows_ - 1), b.column()));
                });
    }
    // Reports the announced count, not the source's, so the view never asks beyond what it was
    // told.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : source_->columnCount();
    }
    QVariant data(const QModelIndex& i, int role) const override {
        // Guards against a row the source has lost before follow has run.
        if (i.row() >= source_->rowCount()) return {};
        return source_->data(source_->index(i.row(), i.column()), role);
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        // The order matches the eight columns given to linesModel in buildLayout, from ITEM to US.
        static const QStringList captions = {"Item",  "Description", "Qty",   "Pack",
                                             "Price", "%",           "Total", "Us"};
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < captions.size())
            return platform::translator().tr(this, captions[section]);
        // Other roles and the vertical header come from the source.
        return source_->headerData(section, o, role);
    }

private:
    // For example, rows_ 2 and now 5 inserts rows 2 to 4, while now 1 removes row 1. Afterwards
    // every remaining row is marked changed, because a reset may have altered any value.
    void follow() {
        const int now = source_->rowCount();
        if (now > rows_) {
            beginInsertRows({}, rows_, now - 1);
            rows_ = now;
            endInsertRows();
        } else if (now < rows_) {
            beginRemoveRows({}, now, rows_ - 1);
            rows_ = now;
            endRemoveRows();
        }
        // With no rows, index(-1, ...) would be invalid, so nothing is emitted.
        if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
    }
    DatasetModel* source_;
    int rows_ = 0;
};

QPushButton* button(const QString& caption, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // A button that takes no focus leaves keyboard and scanner input in e_bar.
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(40);
    return b;
}

QLabel* caption(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    // A dynamic property that style rules can match on.
    l->setProperty("role", QStringLiteral("caption"));
    return l;
}

QLabel* value(const QString& name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setProperty("role", QStringLiteral("value"));
    l->setProperty("translate", false);  // stored data, or a word the window puts into the language
    // Room for the usual figure and name, so that a new one needs no new layout.
    l->setMinimumWidth(90);
    return l;
}

}  // namespace

Tf_cashinv::Tf_cashinv(Tposmodule& module, Trepmodule& reports, QWidget* parent)
    : QDialog(parent), posmodule(module), repmodule(reports), session(module) {
    setObjectName(QStringLiteral("f_cashinv"));
    setWindowTitle(QStringLiteral("Cash Invoice"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);

    // These callbacks reach plabel and lqty, so the session must not fire them before buildLayout
    // has run below.
    session.onMessage = [this](const QString& t, int c, bool b) { showMessage(t, c, b); };
    session.onPending = [this] { showPending(); };
    // The last totals are kept for e_barEnter, which shows a new line's figures from them without
    // another refresh.
    session.onTotals = [this](const sale::TouchTotals& t) { lastTotals_ = t; };

    // buildLayout must come first: buildMenu gives its actions to e_bar.
    buildLayout();
    buildMenu();

    // The scale: 9600 baud, hardware flow control, opened on the settings' port.
    ccc = new QSerialPort(this);
    ccc->setObjectName(QStringLiteral("ccc"));
    connect(ccc, &QSerialPort::readyRead, this, &Tf_cashinv::readScale);
    // Only this first opening may show a failure message; showEvent reopens the port silently.
    openScale(true);
    // With paidMode off, the keypad digits go to e_bar instead of payll.
    session.paidMode = false;

    // The labels follow the bills and lines once per turn of the event loop,
    // however many rows changed in it.
    labelsTimer_ = new QTimer(this);
    // Restarting a zero-interval single-shot timer gathers every signal of one event-loop turn
    // into a single showLabels.
    labelsTimer_->setSingleShot(true);
    labelsTimer_->setInterval(0);
    connect(labelsTimer_, &QTimer::timeout, this, &Tf_cashinv::showLabels);
    // CURRFAC holds the bills and items holds the current bill's lines; moving, editing or
    // reloading either redraws the labels.
    for (Dataset* d : {module.CURRFAC, module.items}) {
        connect(d, &Dataset::rowsChanged, this, &Tf_cashinv::scheduleLabels);
        connect(d, &Dataset::scrolled, this, &Tf_cashinv::scheduleLabels);
        connect(d, &Dataset::rowChanged, this, &Tf_cashinv::scheduleLabels);
    }
    // The module asks this hook whether the screen is up; during an entry (entering_) it answers
    // false.
    moduleWindowHooks().cashInvoiceShowing = [this] { return isVisible() && !entering_; };
    // A newly opened item-info dataset brings a new picture.
    connect(module.qitinfo, &Dataset::opened, this, &Tf_cashinv::showPicture);
    platform::translator().add(this);
    connect(&platform::translator(), &platform::Translator::languageChanged, this, [this] {
        showLabels();
        fitKeys();
    });
    fitKeys();
}

Tf_cashinv::~Tf_cashinv() {
    // Emptied so the module never calls into a destroyed window.
    moduleWindowHooks().cashInvoiceShowing = {};
    closeScale();
}

// ---------------------------------------------------------------------------
// Layout

void Tf_cashinv::buildLayout() {
    setFont(ui::theme::font(14));
    QPalette ground = palette();
    ground.setColor(QPalette::Window, ui::theme::kScreen);
    setPalette(ground);
    // The window fills its own background from the palette set just above.
    setAutoFillBackground(true);
    // The dark ground on a panel of its own: a style sheet on the window
    // would reach every dialog the screen opens.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("screenPanel"));
    ui::theme::setLook(panel, "cashScreen");
    outer->addWidget(panel);
    auto* root = new QVBoxLayout(panel);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(4);

    // The strip of open bills over CURRFAC; its own navigator is hidden.
    billStrip = new touch::BillStrip(posmodule.CURRFAC, this);
    billStrip->grid()->setObjectName(QStringLiteral("DBCtrlGrid1"));
    billStrip->navigator()->hide();
    connect(billStrip, &touch::BillStrip::billTapped, this, [this](int row) {
        // The strip's row is zero-based and choose takes a one-based number: tapping row 0 chooses
        // bill 1.
        ui::show(session.choose(row + 1));
        refreshDisplay();
        backToEntry();
    });
    root->addWidget(billStrip);

    // Status line.
    auto* status = new QHBoxLayout;
    plabel = new TBUBlinkingLabel(this);
    plabel->setObjectName(QStringLiteral("plabel"));
    plabel->setFont(ui::theme::font(24, true));
    plabel->setBlinking(false);
    plabel->setBlinkingDelay(200);
    plabel->setBlinkingTime(500);
    plabel->setMinimumWidth(320);
    // The current line blinks (at the label's own pace) to catch the eye.
    lineInfo = new TBUBlinkingLabel(this);
    lineInfo->setObjectName(QStringLiteral("lineInfo"));
    // Ignored width lets a long description be cut instead of widening the window.
    lineInfo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    status->addWidget(plabel);
    status->addWidget(lineInfo, 1);
    root->addLayout(status);

    // Left block, total, keypad.
    auto* top = new QHBoxLayout;
    auto* left = new QGridLayout;
    vatType = value(QStringLiteral("vatType"), this);
    cashier = value(QStringLiteral("cashier"), this);
    userName = value(QStringLiteral("userName"), this);
    billNo = value(QStringLiteral("billNo"), this);
    left->addWidget(caption(QStringLiteral("Vat Type"), this), 0, 0);
    left->addWidget(vatType, 0, 1);
    left->addWidget(caption(QStringLiteral("Cashier:"), this), 0, 2);
    left->addWidget(cashier, 0, 3);
    left->addWidget(caption(QStringLiteral("User"), this), 1, 0);
    left->addWidget(userName, 1, 1);
    left->addWidget(caption(QStringLiteral("No."), this), 1, 2);
    left->addWidget(billNo, 1, 3);
    // The customer beside the bill: a 1024-pixel screen has no room for them
    // in the bottom row.
    contact = value(QStringLiteral("contact"), this);
    sid = value(QStringLiteral("sid"), this);
    oldBalance = value(QStringLiteral("oldBalance"), this);
    left->addWidget(caption(QStringLiteral("Contact"), this), 0, 4);
    left->addWidget(contact, 0, 5);
    left->addWidget(caption(QStringLiteral("Acc #"), this), 1, 4);
    left->addWidget(sid, 1, 5);
    left->addWidget(caption(QStringLiteral("Old Balance"), this), 2, 4);
    left->addWidget(oldBalance, 2, 5);
    // The filter sees e_bar's focus-in, which copies the shown total into runningTotal. Return
    // runs the entry.
    e_bar = new QLineEdit(this);
    e_bar->setObjectName(QStringLiteral("e_bar"));
    e_bar->setFont(ui::theme::font(24, true));
    e_bar->setMinimumWidth(300);
    e_bar->installEventFilter(this);
    connect(e_bar, &QLineEdit::returnPressed, this, &Tf_cashinv::e_barEnter);
    left->addWidget(e_bar, 2, 0, 1, 3);
    // Stays hidden until showPending finds a pending quantity.
    lqty = new TBUBlinkingLabel(this);
    lqty->setObjectName(QStringLiteral("lqty"));
    lqty->setFont(ui::theme::font(20, true));
    lqty->setBlinking(false);
    lqty->hide();
    left->addWidget(lqty, 2, 3);
    cbsp = new QCheckBox(QStringLiteral("SP"), this);
    cbsp->setObjectName(QStringLiteral("cbsp"));
    cbsp->setFocusPolicy(Qt::NoFocus);
    // The "SP Invoice" command flips this box, so both the box and F4 reach session.specialPrice
    // through this one slot.
    connect(cbsp, &QCheckBox::toggled, this, [this](bool on) {
        session.specialPrice = on;
        backToEntry();
    });
    left->addWidget(cbsp, 3, 0);
    top->addLayout(left);

    billTotal = new ui::FigureLabel(this);
    billTotal->setObjectName(QStringLiteral("billTotal"));
    billTotal->setPixelRange(64, 24);
    billTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    billTotal->setMinimumWidth(320);
    top->addWidget(billTotal, 1);
    root->addLayout(top);

    auto* keys = new QHBoxLayout;
    // Each key is named "key" plus its caption, such as "keyDel", and sends that caption to
    // keypadClick.
    const QStringList captions = {"0", "1", "2", "3",   "4",   "5",  "6", "7",
                                  "8", "9", "-", "Del", "Ent", "F2", "F3"};
    for (const QString& c : captions) {
        QPushButton* b = button(c, QStringLiteral("key") + c, this);
        b->setMinimumWidth(40);
        connect(b, &QPushButton::clicked, this, [this, c] { keypadClick(c); });
        // fitKeys sizes the keys collected in keypad.
        keypad << b;
        keys->addWidget(b);
    }
    keys->addStretch();
    btnVoid = button(QStringLiteral("Void"), QStringLiteral("btnVoid"), this);
    btnLocalContact = button(QStringLiteral("LocaL Contact"), QStringLiteral("btnLocalContact"), this);
    btnPrintA4 = button(QStringLiteral("Print A4"), QStringLiteral("btnPrintA4"), this);
    btnInvoiceF8 = button(QStringLiteral("Invoice F8"), QStringLiteral("btnInvoiceF8"), this);
    // Hidden keys are left out of fitKeys' width count.
    btnInvoiceF8->hide();
    btnSpPrice = button(QStringLiteral("Sp Price"), QStringLiteral("btnSpPrice"), this);
    for (QPushButton* b : {btnVoid, btnLocalContact, btnPrintA4, btnInvoiceF8, btnSpPrice}) {
        // The command is the caption as written: the shown one follows the language.
        const QString c = b == btnInvoiceF8 ? QStringLiteral("Invoice") : b->text();
        connect(b, &QPushButton::clicked, this, [this, c] { command(c); });
        keys->addWidget(b);
    }
    root->addLayout(keys);

    // Lines and the right column.
    auto* middle = new QHBoxLayout;
    RzDBGrid1 = new QTableView(this);
    RzDBGrid1->setObjectName(QStringLiteral("RzDBGrid1"));
    // These eight columns must stay in step with LineColumns' captions, the figure delegate's
    // columns and the hidden column 7.
    linesModel = new DatasetModel(posmodule.items, this);
    linesModel->setColumns({QStringLiteral("ITEM"), QStringLiteral("DESCR"), QStringLiteral("QTY"),
                            QStringLiteral("PACK"), QStringLiteral("PRICE"), QStringLiteral("DISCOUNT"),
                            QStringLiteral("TOTAL"), QStringLiteral("US")});
    // The grid sees LineColumns, never linesModel directly.
    RzDBGrid1->setModel(new LineColumns(linesModel, this));
    RzDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    RzDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    RzDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RzDBGrid1->verticalHeader()->hide();
    // Codes and figures read left to right in a right-to-left window too.
    auto* figures = new ui::FigureDelegate(RzDBGrid1);
    // The delegate covers ITEM, QTY, PRICE, DISCOUNT, TOTAL and US; DESCR and PACK keep the
    // default.
    for (int c : {0, 2, 4, 5, 6, 7}) RzDBGrid1->setItemDelegateForColumn(c, figures);
    RzDBGrid1->setFocusPolicy(Qt::NoFocus);
    connect(RzDBGrid1, &QTableView::clicked, this, [this](const QModelIndex& i) {
        Dataset& lines = *posmodule.items;
        // A row the dataset no longer has, while the grid still shows it, selects nothing.
        if (i.row() < lines.recordCount()) {
            // The line is selected by its ID value, not by its row number.
            session.selectedLine = lines.valueAt(i.row(), lines.fieldByName(QStringLiteral("ID")).index());
            session.toSelected();
        }
        backToEntry();
    });
    connect(RzDBGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex&) {
        // The display is redrawn only when the session reports the price changed.
        if (session.changeSelectedPrice()) refreshDisplay();
        backToEntry();
    });
    // A viewport resize refits the columns in eventFilter.
    RzDBGrid1->viewport()->installEventFilter(this);
    middle->addWidget(RzDBGrid1, 1);

    // The picture, the commands two to a row (a column of ten is taller
    // than a 768-pixel screen leaves), and OK.
    auto* right = new QGridLayout;
    right->setSpacing(4);
    im1 = new QLabel(this);
    im1->setObjectName(QStringLiteral("im1"));
    im1->setFixedSize(220, 120);
    im1->setScaledContents(true);
    // A press on the picture opens the zoom view through eventFilter.
    im1->installEventFilter(this);
    right->addWidget(im1, 0, 0, 1, 2, Qt::AlignHCenter);
    int commands = 0;
    // Row 0 holds the picture, so the commands fill rows from 1, two to a row: the tenth command
    // lands in row 5, column 1.
    auto rightButton = [&](QPushButton*& b, const QString& text, const QString& name) {
        b = button(text, name, this);
        connect(b, &QPushButton::clicked, this, [this, text] { command(text); });
        right->addWidget(b, 1 + commands / 2, commands % 2);
        ++commands;
    };
    rightButton(btnCreditAccount, QStringLiteral("Credit Account"), QStringLiteral("btnCreditAccount"));
    rightButton(btnCardManager, QStringLiteral("Card Manager"), QStringLiteral("btnCardManager"));
    rightButton(btnContact, QStringLiteral("Contact"), QStringLiteral("btnContact"));
    rightButton(btnSalesMan, QStringLiteral("Sales Man"), QStringLiteral("btnSalesMan"));
    rightButton(btnPoint, QStringLiteral("Point"), QStringLiteral("btnPoint"));
    rightButton(btnItemMenu, QStringLiteral("Item Menu"), QStringLiteral("btnItemMenu"));
    rightButton(btnItemDisc, QStringLiteral("Item Disc"), QStringLiteral("btnItemDisc"));
    rightButton(btnNote, QStringLiteral("Note/Customer"), QStringLiteral("btnNote"));
    rightButton(btnPriceList, QStringLiteral("Price List"), QStringLiteral("btnPriceList"));
    rightButton(btnPrinter, QStringLiteral("Printer On /Off"), QStringLiteral("btnPrinter"));
    bok = button(QStringLiteral("OK"), QStringLiteral("bok"), this);
    bok->setMinimumHeight(80);
    bok->setFont(ui::theme::font(28, true));
    connect(bok, &QPushButton::clicked, this, &Tf_cashinv::bokClick);
    // Room to spare goes between the commands and OK.
    const int okRow = 2 + (commands + 1) / 2;
    right->setRowStretch(okRow - 1, 1);
    right->addWidget(bok, okRow, 0, 1, 2);
    middle->addLayout(right);
    root->addLayout(middle, 1);

    // Bottom: paid field, last invoice, quantities.
    auto* bottom = new QHBoxLayout;
    // Read-only: the paid amount arrives only from the keypad in paid mode or from the tender's
    // cash in.
    payll = new QLineEdit(QStringLiteral("0.00"), this);
    payll->setObjectName(QStringLiteral("payll"));
    payll->setReadOnly(true);
    payll->setFont(ui::theme::font(20, true));
    payll->setMaximumWidth(160);
    payll->installEventFilter(this);
    connect(payll, &QLineEdit::textChanged, this, [this](const QString& text) {
        const auto paid = Money::tryParse(text.trimmed());
        const auto total = Money::tryParse(totalll->text());
        // For example, a total of 25.00 and 30.00 paid shows -5.00; if either text fails to parse,
        // the field is left as it was.
        if (paid && total) resultll->setText((*total - *paid).toExactString());
    });
    bottom->addWidget(payll);
    billName = button(QString(), QStringLiteral("billName"), this);
    billName->setMinimumWidth(160);
    connect(billName, &QPushButton::clicked, this, [this] {
        // A tap on the bill's name button renames the bill.
        session.renameBill();
        backToEntry();
    });
    bottom->addWidget(billName);
    bottom->addWidget(caption(QStringLiteral("Last Invoice"), this));
    // Shows the change while paying and, after a close, the closed bill's total.
    resultll = new QLineEdit(QStringLiteral("0"), this);
    resultll->setObjectName(QStringLiteral("resultll"));
    resultll->setReadOnly(true);
    resultll->setFocusPolicy(Qt::NoFocus);
    resultll->setMaximumWidth(140);
    bottom->addWidget(resultll);
    lmyqty = value(QStringLiteral("lmyqty"), this);
    bottom->addWidget(lmyqty);
    // Disabled field filled with the VAT by showFigures.
    daribe = new QLineEdit(QStringLiteral("0.00"), this);
    daribe->setObjectName(QStringLiteral("daribe"));
    daribe->setEnabled(false);
    daribe->setMaximumWidth(110);
    bottom->addWidget(daribe);
    // Second-currency figure; showEvent hides it when CCD is "1".
    us = value(QStringLiteral("us"), this);
    bottom->addWidget(us);
    btnNew = button(QStringLiteral("New"), QStringLiteral("btnNew"), this);
    // "New" is handled by command like "Invoice".
    connect(btnNew, &QPushButton::clicked, this, [this] { command(QStringLiteral("New")); });
    bottom->addWidget(btnNew);
    root->addLayout(bottom);

    auto* bar = new QHBoxLayout;
    statusText = new ui::Marquee(this);
    statusText->setObjectName(QStringLiteral("statusText"));
    statusText->setText(kStatusText);
    salesMan = value(QStringLiteral("salesMan"), this);
    myprn = value(QStringLiteral("myprn"), this);
    bar->addWidget(statusText, 1);
    bar->addWidget(salesMan);
    bar->addWidget(myprn);
    root->addLayout(bar);

    // Never shown: it hands the exact total from showFigures to the payment code that parses it.
    totalll = new QLineEdit(QStringLiteral("0"), this);
    totalll->setObjectName(QStringLiteral("totalll"));
    totalll->hide();
}

void Tf_cashinv::buildMenu() {
    // Each entry's text is the command string that command() receives.
    const QList<std::pair<QString, QKeySequence>> entries = {
        {QStringLiteral("Barcodes List"), QKeySequence(Qt::Key_F1)},
        {QStringLiteral("Stock List"), QKeySequence(Qt::Key_F2)},
        {QStringLiteral("Open Cashier"), QKeySequence(Qt::Key_F3)},
        {QStringLiteral("SP Invoice"), QKeySequence(Qt::Key_F4)},
        {QStringLiteral("Discount To ALL"), QKeySequence(Qt::Key_F5)},
        {QStringLiteral("Delete The Last transaction"), QKeySequence(Qt::Key_F6)},
        {QStringLiteral("Item Info"), QKeySequence(Qt::Key_F7)},
        {QStringLiteral("Invoice"), QKeySequence(Qt::Key_F8)},
        {QStringLiteral("Void"), QKeySequence(Qt::Key_F9)},
        {QStringLiteral("Refresh Stock list"), QKeySequence(Qt::Key_F10)},
        {QStringLiteral("Cash Manager"), QKeySequence(Qt::Key_F11)},
        {QStringLiteral("Discount Card"), QKeySequence(Qt::Key_F12)},
        {QStringLiteral("Print On/off"), QKeySequence(Qt::CTRL | Qt::Key_P)},
        {QStringLiteral("Disc. Amount"), QKeySequence(Qt::CTRL | Qt::Key_D)},
    };
    // A right click on the window lists the same actions.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const auto& [text, keys] : entries) {
        auto* a = new QAction(text, this);
        a->setShortcut(keys);
        // Window context lets the keys act whichever child has focus.
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [this, text] { command(text); });
        addAction(a);
    }
    // The entry field offers the same commands, not the editing menu of a
    // text field.
    e_bar->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Runs after the loop, so actions() already holds every entry.
    e_bar->addActions(actions());
}

void Tf_cashinv::fitColumns() {
    // The columns share the grid's width as laid out; the description takes
    // what the others leave, so that no scroll bar appears.
    const int width = RzDBGrid1->viewport()->width();
    const int least = RzDBGrid1->horizontalHeader()->minimumSectionSize();
    // The parts add up to 975, so width * part / 975 is a column's share. At width 1200 the price
    // column gets 1200 * 90 / 975 = 110 before the minimums.
    const int parts[] = {130, 430, 50, 60, 90, 35, 120, 60};
    // The figure columns at least as wide as a usual signed figure: a
    // weighed or reversed quantity, a discount of four decimals, prices and
    // totals, a reversed line in the second currency.
    const QFontMetrics fm = RzDBGrid1->fontMetrics();
    auto room = [&fm](const char* figure) { return fm.horizontalAdvance(QString::fromLatin1(figure)) + 12; };
    int used = 0;
    for (int c = 0; c < 8; ++c) {
        // The description is sized last from what is left. A hidden column, such as US with one
        // currency, is skipped, and its share goes to the description.
        if (c == 1 || RzDBGrid1->isColumnHidden(c)) continue;
        const int figure = c == 2   ? room("-000.00")
                           : c == 4 ? room("-00,000.00")
                           : c == 5 ? room("00.000")
                           : c == 6 ? room("-000,000.00")
                           : c == 7 ? room("-0000.00")
                                    : 0;
        // The widest of the share, the header's minimum and the sample figure plus 12 pixels wins.
        const int w = std::max({width * parts[c] / 975, least, figure});
        RzDBGrid1->setColumnWidth(c, w);
        used += w;
    }
    // The description keeps at least the minimum section size even when the others use the whole
    // width.
    RzDBGrid1->setColumnWidth(1, std::max(width - used, least));
}

// ---------------------------------------------------------------------------
// Showing

void Tf_cashinv::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // CCD "1" hides the US column and label before fitColumns, so their room goes to the
    // description.
    const bool oneCurrency = posmodule.setting(QStringLiteral("CCD")) == QLatin1String("1");
    RzDBGrid1->setColumnHidden(7, oneCurrency);
    us->setVisible(!oneCurrency);
    fitColumns();
    session.startShowing();
    // Unchecking emits toggled only when the box was checked, which clears session.specialPrice.
    cbsp->setChecked(false);
    showMessage(sale::kReady, sale::kGreen, false);
    e_bar->clear();
    totalll->setText(QStringLiteral("0"));
    showPending();
    // A scale that could not open at construction is tried again here, silently.
    openScale(false);
    refreshDisplay();
    // This must follow refreshDisplay, which sets resultll to "0". The last closed total is shown
    // once and then forgotten.
    if (lastClosed_) resultll->setText(lastClosed_->toExactString());
    lastClosed_.reset();
    backToEntry();
}

void Tf_cashinv::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    fitColumns();
    // Both the grid columns and the key strip depend on the window's width.
    fitKeys();
}

// The key strip shows every caption whole in the window's language: each
// key is as wide as its caption needs, and where the captions need more
// than the window's width the keys' font gets a little smaller.
void Tf_cashinv::fitKeys() {
    QList<QPushButton*> keys;
    for (QPushButton* b : keypad) keys << b;
    for (QPushButton* b : {btnVoid, btnLocalContact, btnPrintA4, btnInvoiceF8, btnSpPrice})
        if (!b->isHidden()) keys << b;
    constexpr int kPadding = 12, kSpacing = 6, kLeast = 36;
    // 16 pixels are kept back from the window width for the strip's margins.
    const int room = width() - 16;
    QFont f = ui::theme::font(14);
    // Tries 14 down to 10 pixels and stops at the first size that fits; if none fits, the keys
    // stay at 10.
    for (int pixels = 14; pixels >= 10; --pixels) {
        f.setPixelSize(pixels);
        const QFontMetrics fm(f);
        // n keys have n - 1 gaps between them.
        int need = kSpacing * int(keys.size() - 1);
        for (QPushButton* b : keys) need += std::max(kLeast, fm.horizontalAdvance(b->text()) + kPadding);
        if (need <= room) break;
    }
    const QFontMetrics fm(f);
    for (QPushButton* b : keys) {
        b->setFont(f);
        b->setMinimumWidth(std::max(kLeast, fm.horizontalAdvance(b->text()) + kPadding));
    }
}

void Tf_cashinv::closeEvent(QCloseEvent* e) {
    // The scale port is released when the window is closed.
    closeScale();
    QDialog::closeEvent(e);
}

void Tf_cashinv::done(int r) {
    // accept and reject end here without a close event, so the port is released here as well.
    closeScale();
    QDialog::done(r);
}

// ---------------------------------------------------------------------------
// The scale

void Tf_cashinv::openScale(bool tell) {
    // WEIGHTPORT 0 means no scale. A port that is already open is left as it is, since every
    // showing calls this.
    const int port = posmodule.settingInt(QStringLiteral("WEIGHTPORT"));
    if (port == 0 || ccc->isOpen()) return;
    // The settings' port number is turned into a device name.
    ccc->setPortName(platform::SerialPort::portDevice(port));
    ccc->setBaudRate(QSerialPort::Baud9600);
    if (!ccc->open(QIODevice::ReadOnly)) {
        qWarning() << "scale port" << ccc->portName() << ccc->errorString();
        // Said once: the screen works on without the scale.
        if (tell && !scaleTold_) ui::dialogs().message(sale::kWeightPortIncorrect);
        // Set even on a silent failure, so after any failure no later opening shows the message.
        scaleTold_ = true;
        return;
    }
    // The scale sends only while the till is ready (DSR and CTS).
    if (!ccc->setFlowControl(QSerialPort::HardwareControl))
        qWarning() << "scale port: no hardware flow control:" << ccc->errorString();
}

void Tf_cashinv::closeScale() {
    if (ccc && ccc->isOpen()) ccc->close();
}

void Tf_cashinv::readScale() {
    // The scale's bytes are read into text; an empty result leaves the field alone. Otherwise the
    // field is replaced, not entered: Enter still has to be pressed.
    const QString text = sale::scaleText(ccc->readAll());
    if (!text.isEmpty()) e_bar->setText(text);
}

// ---------------------------------------------------------------------------
// Labels

void Tf_cashinv::showMessage(const QString& text, int c, bool blinking) {
    plabel->setText(text);
    // The message is put into the current language.
    platform::translator().retranslate(plabel);
    // kGreen is mapped to the number 0x00ff00 before the theme lookup; other numbers are looked up
    // as given.
    ui::theme::setInk(plabel, tColor(c == sale::kGreen ? 0x00ff00 : c));
    plabel->setBlinking(blinking);
}

void Tf_cashinv::showPending() {
    // A non-zero pending quantity shows in red and blinks; zero hides the label.
    if (!session.PendingQuantity.isZero()) {
        lqty->setText(session.PendingQuantity.toExactString());
        ui::theme::setInk(lqty, ui::theme::kFigureRed);
        lqty->show();
        lqty->setBlinking(true);
    } else {
        lqty->setBlinking(false);
        lqty->setText(QStringLiteral(" "));
        ui::theme::setInk(lqty, ui::theme::kDimInk);
        lqty->hide();
    }
}

void Tf_cashinv::showLabels() {
    Tposmodule& m = posmodule;
    auto word = [this](const QString& stored) {
        // Only the four words in kSettingWords are translated; any other stored value is shown as
        // it is.
        return kSettingWords.contains(stored) ? platform::translator().tr(this, stored) : stored;
    };
    vatType->setText(word(m.setting(QStringLiteral("VATTYPE"))));
    cashier->setText(m.setting(QStringLiteral("CASHNAME")));
    myprn->setText(word(m.setting(QStringLiteral("MYPRN"))));
    sale::Bill bill(*m.CURRFAC);
    // With no current bill, the bill labels keep their previous text.
    if (bill.exists()) {
        Dataset& b = *m.CURRFAC;
        userName->setText(sale::textOf(b, QStringLiteral("USER_")));
        billNo->setText(sale::textOf(b, QStringLiteral("AUTONO")));
        billTotal->setText(bill.total().toString());
        contact->setText(QString::number(bill.contact()));
        sid->setText(bill.account());
        oldBalance->setText(bill.tableNo());
        billName->setText(bill.name());
        salesMan->setText(bill.extraNote());
        us->setText(sale::moneyOf(b, QStringLiteral("US")).toString());
    }
    Dataset& lines = *m.items;
    if (lines.isActive() && !lines.isEmpty()) {
        sale::BillLine l(lines);
        // The current line's description and price, three spaces apart.
        lineInfo->setText(l.description() + QStringLiteral("   ") + l.price().toString());
        const int row = linesModel->currentRow();
        // Keeps the grid's selection on the lines dataset's current row; -1 selects nothing.
        if (row >= 0) RzDBGrid1->selectRow(row);
    } else {
        lineInfo->clear();
    }
    billStrip->refresh();
}

void Tf_cashinv::showPicture() {
    Dataset& info = *posmodule.qitinfo;
    QPixmap picture;
    try {
        // The picture loads only from an open, non-empty dataset with a PICTURE field. A throw is
        // logged and an empty picture is shown.
        if (info.isActive() && !info.isEmpty() && info.findField(QStringLiteral("PICTURE")))
            picture.loadFromData(info[QStringLiteral("PICTURE")].value().toBlob());
    } catch (const std::exception& e) {
        qWarning() << "item picture:" << e.what();
    }
    // Always set, so a null pixmap clears the previous item's picture.
    im1->setPixmap(picture);
}

void Tf_cashinv::scheduleLabels() {
    labelsTimer_->start();
}

void Tf_cashinv::refreshDisplay() {
    // A call made while a refresh is running returns at once.
    if (refreshing_) return;
    refreshing_ = true;
    showFigures(session.refresh());
    refreshing_ = false;
}

void Tf_cashinv::showFigures(const sale::CashInvoice::Shown& shown) {
    shown_ = shown;
    totalll->setText(shown_.total.toExactString());
    daribe->setText(shown_.vat.toPlainString());
    lmyqty->setText(shown_.allQty.toPlainString());
    // Signals are blocked so the change handler does not recompute resultll; resultll is reset on
    // the next line instead.
    payll->blockSignals(true);
    payll->setText(QStringLiteral("0"));
    payll->blockSignals(false);
    resultll->setText(QStringLiteral("0"));
    // The labels follow on the next event-loop turn through the timer.
    scheduleLabels();
}

void Tf_cashinv::backToEntry() {
    e_bar->setFocus();
}

// ---------------------------------------------------------------------------
// Entry and keys

void Tf_cashinv::e_barEnter() {
    // Marks the screen as busy for the module's hook while the session handles the entry.
    entering_ = true;
    const sale::EntryResult r = session.enter(e_bar->text());
    entering_ = false;
    // A payment entry goes straight to the tender and skips clearing the field and redrawing the
    // figures.
    if (r.outcome == sale::EntryOutcome::Payment) {
        payll->setFocus();
        payllEntered();
        return;
    }
    if (r.clearField) e_bar->clear();
    // The figures follow every entry that changed the bill (a refused line
    // leaves it as it was, and the running total with it).
    // A new line: the totals have just run and are shown as they are.
    if (r.outcome == sale::EntryOutcome::Line)
        showFigures(session.shown(lastTotals_));
    else if (r.outcome == sale::EntryOutcome::ExternalCompany || r.outcome == sale::EntryOutcome::Refused)
        refreshDisplay();
    // A pending quantity may have been set or used up by the entry.
    showPending();
    scheduleLabels();
    backToEntry();
}

void Tf_cashinv::keypadClick(const QString& c) {
    if (c == QLatin1String("Del")) {
        e_bar->clear();
    } else if (c == QLatin1String("Ent")) {
        // Ent first takes the shown total as the running total; in paid mode it then closes the
        // bill.
        session.runningTotal = shown_.total;
        if (session.paidMode) {
            bokClick();
            return;
        }
        e_barEnter();
        return;
    } else if (c == QLatin1String("F2")) {
        // F2 and F3 return at once because command() already puts focus back on e_bar.
        command(QStringLiteral("Stock List"));
        return;
    } else if (c == QLatin1String("F3")) {
        command(QStringLiteral("Open Cashier"));
        return;
    } else if (session.paidMode) {
        // In paid mode a digit goes after the paid text: "1" then "5" gives "15", which updates
        // resultll.
        QString t = payll->text().trimmed();
        payll->setText(t + c);
        return;
    } else {
        e_bar->setText(e_bar->text() + c);
    }
    backToEntry();
}

bool Tf_cashinv::eventFilter(QObject* watched, QEvent* e) {
    // The viewport's resize is not consumed, so the grid still handles it.
    if (RzDBGrid1 && watched == RzDBGrid1->viewport() && e->type() == QEvent::Resize) fitColumns();
    if (watched == im1 && e->type() == QEvent::MouseButtonPress) {
        im1Click();
        // The press is consumed, so the label gets nothing else.
        return true;
    }
    if (watched == payll && e->type() == QEvent::MouseButtonPress) {
        // A click on the paid field is the way to payment, as an Enter in
        // the empty entry field is.
        payll->setFocus();
        payllEntered();
        return true;
    }
    if (watched == payll) {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            // Return or Enter in payll checks the amount and closes the bill.
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                payllEnter();
                return true;
            }
        } else if (e->type() == QEvent::FocusOut) {
            // Leaving payll or entering e_bar copies the shown total into runningTotal.
            session.runningTotal = shown_.total;
        }
    } else if (watched == e_bar && e->type() == QEvent::FocusIn) {
        session.runningTotal = shown_.total;
    }
    return QDialog::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------
// Tender and close

void Tf_cashinv::im1Click() {
    // The item's picture across the screen; a click closes it.
    ui::Question q;
    q.kind = QStringLiteral("zoom");
    q.caption = kZoomCaption;
    ui::dialogs().ask(q);
    backToEntry();
}

void Tf_cashinv::payllEntered() {
    // The tender asks for the bill as its lines stand now.
    refreshDisplay();
    // A zero total opens no tender.
    const Money total = Money::parseOr(totalll->text());
    if (total.isZero()) return;
    try {
        sale::Bill b = session.bill();
        b.edit();
        // The shown total is written into the bill before the tender, keeping its VAT and
        // subtotal.
        b.setTotals({b.vat(), b.subtotal(), total, std::nullopt, std::nullopt});
        b.post();
    } catch (const std::exception& e) {
        // When writing the total fails, CURRFAC is rolled back, the problem is only logged, and
        // the tender still opens.
        sale::rollBack(*posmodule.CURRFAC);
        qWarning() << "the bill's total before the tender:" << e.what();
    }
    // A showTender callback, when set, replaces the change dialog, whose accepted answer decides.
    const bool ok = showTender ? showTender() : [] {
        ui::Question q;
        q.kind = QStringLiteral("helpdesk");
        q.caption = sale::kHelpDeskCaption;
        return ui::dialogs().ask(q).accepted;
    }();
    if (!ok) {
        backToEntry();
        return;
    }
    // The cash in is read before the close; it then fills payll with signals blocked, so resultll
    // keeps the closed total.
    const Money cashIn = session.bill().cashIn();
    bokClick();
    payll->blockSignals(true);
    payll->setText(cashIn.toPlainString());
    payll->blockSignals(false);
}

void Tf_cashinv::payllEnter() {
    const Money total = Money::parseOr(totalll->text());
    // An amount paidAccepted refuses keeps focus in payll, and no close is tried.
    if (!sale::paidAccepted(payll->text(), total)) {
        ui::dialogs().message(sale::kWrongAmount);
        payll->setFocus();
        return;
    }
    bokClick();
}

void Tf_cashinv::bokClick() {
    // OK is disabled during the close, so any call made while it is disabled (a click or Ent)
    // returns at once.
    if (!bok->isEnabled()) return;
    bok->setEnabled(false);
    const sale::CashCloseResult r = session.close(repmodule);
    bok->setEnabled(true);
    switch (r.status) {
        case sale::CashCloseResult::Status::NoLines:
            // A bill with no lines ends the dialog as rejected.
            reject();
            return;
        case sale::CashCloseResult::Status::Cancelled:
            backToEntry();
            return;
        case sale::CashCloseResult::Status::Failed:
            // Each problem goes on its own line of the message.
            ui::show(Outcome::failed(QStringLiteral("The bill was not closed."), r.problems.join(u'\n')));
            backToEntry();
            return;
        case sale::CashCloseResult::Status::Closed:
            break;
    }
    resultll->setText(r.total.toExactString());
    // Kept for showEvent, which shows it in resultll at the next showing.
    lastClosed_ = r.total;
    // A close with problems still accepts the dialog, after a warning.
    if (!r.problems.isEmpty())
        ui::dialogs().message(QStringLiteral("The bill is closed, but:\n") + r.problems.join(u'\n'),
                              ui::Icon::Warning);
    accept();
}

// ---------------------------------------------------------------------------
// Commands

void Tf_cashinv::itemMenu() {
    // The item menu works on this bill and is freed after every showing.
    if (!f_touchcash) new Tf_touchcash(posmodule, this);
    // The window is deleted when this function returns, after exec has ended.
    const std::unique_ptr<Tf_touchcash> window(f_touchcash);
    ui::fillScreen(*window, this);
    const bool accepted = window->exec() == QDialog::Accepted;
    // The session is told whether the item menu was accepted.
    session.itemMenuReturned(accepted);
}

void Tf_cashinv::command(const QString& c) {
    sale::CashInvoice& s = session;
    // Set by the commands that report having changed the bill.
    bool refresh = false;
    try {
        if (c == QLatin1String("Open Cashier")) {
            sale::openDrawer(posmodule);
        } else if (c == QLatin1String("SP Invoice")) {
            // The box's toggled slot carries the change to session.specialPrice.
            cbsp->setChecked(!cbsp->isChecked());
        } else if (c == QLatin1String("Discount To ALL")) {
            refresh = s.discountToAll();
        } else if (c == QLatin1String("Item Disc")) {
            refresh = s.itemDisc();
        } else if (c == QLatin1String("Disc. Amount")) {
            refresh = s.discAmount();
        } else if (c == QLatin1String("Delete The Last transaction")) {
            refresh = sale::deleteLastTransaction(s);
        } else if (c == QLatin1String("Invoice") || c == QLatin1String("New")) {
            ui::show(s.newInvoice());
            refresh = true;
        } else if (c == QLatin1String("Void")) {
            s.voidSelected();
            // Voiding also drops the typed text and shows the pending quantity again.
            e_bar->clear();
            showPending();
            refresh = true;
        } else if (c == QLatin1String("Credit Account")) {
            refresh = s.creditAccount();
        } else if (c == QLatin1String("Card Manager")) {
            refresh = s.cardManager();
        } else if (c == QLatin1String("Contact")) {
            refresh = s.customer();
        } else if (c == QLatin1String("Point")) {
            refresh = s.pointCard();
        } else if (c == QLatin1String("LocaL Contact")) {
            // The same customer command as "Contact", called with true.
            refresh = s.customer(true);
        } else if (c == QLatin1String("Note/Customer")) {
            s.noteCustomer();
        } else if (c == QLatin1String("Sales Man")) {
            sale::salesMan(s);
        } else if (c == QLatin1String("Sp Price")) {
            refresh = s.spPrice();
        } else if (c == QLatin1String("Print On/off") || c == QLatin1String("Printer On /Off")) {
            sale::switchPrinter(posmodule);
        } else if (c == QLatin1String("Print A4")) {
            // A report file that does not load shows no preview.
            if (repmodule.frxReport1.loadFromFile(sale::kCashReceiptA4))
                ui::showPreview(repmodule.frxReport1, this);
        } else if (c == QLatin1String("Stock List") || c == QLatin1String("Barcodes List")) {
            // The chosen code goes into the entry field and is entered.
            const std::optional<QString> code = c == QLatin1String("Stock List")
                                                    ? (posmodule.settingInt(QStringLiteral("MOB")) == 2
                                                           ? std::nullopt
                                                           : sale::chooseFromStockList(posmodule))
                                                    : sale::chooseFromBarcodeList();
            if (code) {
                e_bar->setText(*code);
                // The chosen code is entered as if it had been typed.
                e_barEnter();
            }
        } else if (c == QLatin1String("Item Info") || c == QLatin1String("Price List")) {
            // The list and the item's packs are only looked at: nothing is entered.
            sale::chooseFromStockList(posmodule);
        } else if (c == QLatin1String("Item Menu")) {
            itemMenu();
            refresh = true;
        } else if (c == QLatin1String("Refresh Stock list")) {
            // The stock refresh's outcome is shown only when it has a message.
            if (const Outcome o = refresh::refreshStock(posmodule); !o.message().isEmpty()) ui::show(o);
        }
        // "Cash Manager" and "Discount Card" do nothing.
    } catch (const std::exception& e) {
        // The error names the command, and the redraw below still runs.
        ui::show(Outcome::failed(QStringLiteral("\"%1\" stopped on an error.").arg(c), e));
    }
    // Whatever a command answered, the screen shows what is stored: a
    // customer window left with "Cancel" may have cashed points off the
    // bill. Only the commands that never touch the bill leave the figures.
    static const QStringList kLeaveTheBill = {
        QStringLiteral("Open Cashier"),      QStringLiteral("SP Invoice"),   QStringLiteral("Print On/off"),
        QStringLiteral("Printer On /Off"),   QStringLiteral("Print A4"),     QStringLiteral("Item Info"),
        QStringLiteral("Price List"),        QStringLiteral("Cash Manager"), QStringLiteral("Discount Card"),
        QStringLiteral("Refresh Stock list")};
    // Any command outside this list redraws even when it answered false; for example, "Contact"
    // always redraws.
    if (refresh || !kLeaveTheBill.contains(c)) refreshDisplay();
    // Called directly, not through the timer, so the labels are up to date before focus returns.
    showLabels();
    backToEntry();
}
