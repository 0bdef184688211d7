/*
 * Builds the left-hand line column of a touch sale screen: an entry row, a blinking message label,
 * the table of bill lines with a footer, a strip of tap labels, the bill's units, VAT and total,
 * and a dark panel. LinesModel maps the dataset's five columns to kinds (print marker,
 * description, quantity, discount, total), and can swap the discount and total places. LineList
 * creates every child in its constructor, then applyScale sizes fonts and heights for the screen.
 * refreshLines sums quantity and total into the footer and selects the dataset's current record.
 * Both end in fitColumns, which fixes the figure columns' widths from their longest texts and
 * shrinks the header font until the captions fit; a resize of the table's viewport, caught by the
 * event filter, runs it again.
 */
#include "sale/linelist.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include "data/dataset.h"
#include "platform/translator.h"
#include "platform/windowtexts.h"
#include "ui/bublinkinglabel.h"
#include "ui/figuredelegate.h"
#include "ui/figurelabel.h"
#include "ui/theme.h"
#include "ui/theme_lines.h"

using db::Value;

namespace touch {

namespace {

// Colours as the settings store them: 0x00BBGGRR.
QColor tColor(int c) {
    // Used only by showMessage, so every message background passes through this conversion.
    return ui::theme::stored(c);
}

// One pattern for every money figure: the Total column, the footer total, VAT and the bill's
// total.
const QString kMoney = QStringLiteral("#,0.00;-#,0.00");
// The footer under the lines: "%1" is the number of lines.
const QString kLinesCount = platform::windowText("%1 lines");
const QString kQtyCaption = platform::windowText("Qty");
constexpr int kSmallestCaption = 8;  // pixels of a column caption on a narrow list

}  // namespace

// ---------------------------------------------------------------------------

VerticalLabel::VerticalLabel(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    // WA_StyledBackground lets a style sheet paint the widget's background behind the rounded
    // rectangle.
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground);
    // A translated caption has a different length, so the size hint and the drawing are refreshed.
    connect(&platform::translator(), &platform::Translator::languageChanged, this, [this] {
        updateGeometry();
        update();
    });
}

QString VerticalLabel::shownText() const {
    // Translated at each call, so text_ always keeps the untranslated caption that serves as the
    // lookup key.
    return platform::translator().tr(this, text_);
}

QSize VerticalLabel::sizeHint() const {
    const QFontMetrics fm(font());
    // The text is rotated, so the font height sets the width and the text's advance sets the
    // height: a 16 px high font and a 100 px caption ask for 30 x 124.
    return {fm.height() + 14, fm.horizontalAdvance(shownText()) + 24};
}

QSize VerticalLabel::minimumSizeHint() const {
    // The 40 px minimum lets a layout squeeze the label below its text's length; paintEvent then
    // shrinks the font to fit.
    return {QFontMetrics(font()).height() + 14, 40};
}

void VerticalLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().button());
    p.drawRoundedRect(rect(), 4, 4);
    p.setPen(palette().buttonText().color());
    // A caption never cut: the font shrinks until it fits the label's height.
    const QString text = shownText();
    QFont f = font();
    // Tries pixel sizes downward from the current one, keeping the first whose advance fits the
    // height less 6 px. The smallest size tried is 9 px. If the font already starts at 8 px or
    // below, the loop does not run.
    for (int px = QFontInfo(f).pixelSize(); px > 8; --px) {
        f.setPixelSize(px);
        if (QFontMetrics(f).horizontalAdvance(text) <= height() - 6) break;
    }
    p.setFont(f);
    // Moving the origin to the bottom-left corner and turning by -90 degrees makes x run upwards.
    // The rectangle is therefore height wide and width tall in the turned coordinates, and it
    // covers the whole widget.
    p.translate(0, height());
    p.rotate(-90);
    p.drawText(QRect(0, 0, height(), width()), Qt::AlignCenter, text);
}

void VerticalLabel::mouseReleaseEvent(QMouseEvent* e) {
    // Fires only for a left-button release inside the label, so a press dragged off the label runs
    // nothing.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
}

// ---------------------------------------------------------------------------

LinesModel::LinesModel(Dataset* ds, QObject* parent, const QString& description)
    : DatasetModel(ds, parent), description_(description) {
    // Builds the initial column list; description_ is already set by the initializer, so the
    // description field's name is in it.
    setDiscountLast(false);
    // headerData translates captions on every call, so telling the view that all sections changed
    // makes it fetch them again.
    connect(&platform::translator(), &platform::Translator::languageChanged, this,
            [this] { emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1); });
}

void LinesModel::setDiscountLast(bool last) {
    discountLast_ = last;
    const QString discount = QStringLiteral("DISCOUNT"), total = QStringLiteral("TOTAL");
    // The column order here must match kindOf: PRN, description, QTY, then DISCOUNT and TOTAL in
    // the chosen order.
    setColumns({QStringLiteral("PRN"), description_, QStringLiteral("QTY"), last ? total : discount,
                last ? discount : total});
}

LinesModel::Kind LinesModel::kindOf(int column) const {
    // The enum follows the default column order, so only the swapped order needs mapping: with
    // discountLast, column 3 is Total and column 4 is Discount.
    if (discountLast_ && column == 3) return Total;
    if (discountLast_ && column == 4) return Discount;
    return Kind(column);
}

QVariant LinesModel::data(const QModelIndex& index, int role) const {
    // Every role gets an empty value while there is no dataset or it is inactive.
    if (!index.isValid() || !dataset() || !dataset()->isActive()) return {};
    Field* f = fieldAt(index.column());
    if (!f) return {};
    if (role == Qt::BackgroundRole) {
        // The PRN field is looked up for each cell. A line whose PRN value is "BOOK", or any line
        // once the bill is printed, gets the held-back ground.
        const Field* prn = dataset()->findField(QStringLiteral("PRN"));
        const bool book =
            prn && dataset()->valueAt(index.row(), prn->index()).toString() == QLatin1String("BOOK");
        return book || billPrinted_ ? ui::theme::heldLineGround() : ui::theme::lineGround();
    }
    if (role == Qt::ForegroundRole) return QColor(ui::theme::kInk);
    if (role == Qt::DisplayRole) {
        const Value v = dataset()->valueAt(index.row(), f->index());
        switch (kindOf(index.column())) {
            case Description:
                // Keeps the description to one paragraph: "Soup\r\nlarge" shows as "Soup large".
                return v.toString().replace(QChar(10), QChar(u' ')).remove(QChar(13));
            case Qty:
                return v.toMoney().toExactString();
            case Discount:
                // Blank when null or zero, so only discounted lines show a figure.
                return v.isNull() || v.toMoney().isZero() ? QString() : v.toMoney().toExactString();
            case Total:
                return v.toMoney().format(kMoney);
            case Prn:
                return v.toString();
        }
        // Reached only for a column number outside the five kinds.
        return v.toString();
    }
    // Quantity, discount and total (columns 2 to 4 in either order) align right; the rest align
    // left.
    if (role == Qt::TextAlignmentRole)
        return index.column() >= 2 ? int(Qt::AlignRight | Qt::AlignVCenter)
                                   : int(Qt::AlignLeft | Qt::AlignVCenter);
    return DatasetModel::data(index, role);
}

void LinesModel::setBillPrinted(bool printed) {
    // An unchanged flag returns early, which skips repainting the whole table.
    if (printed == billPrinted_) return;
    billPrinted_ = printed;
    // Every cell's ground depends on the flag, so the whole range is signalled. An empty model is
    // skipped because index(-1, ...) would be invalid.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QVariant LinesModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return DatasetModel::headerData(section, o, role);
    // Only the five known sections have captions.
    if (section < 0 || section >= 5) return QVariant();
    const Kind kind = kindOf(section);
    // The discount caption is configurable; the others come from the array, indexed by Kind, so
    // its order must follow the enum.
    if (kind == Discount) return platform::translator().tr(this, discountCaption_);
    static const char* captions[] = {"PRN", "Description", "Qty", "%", "Total"};
    return platform::translator().tr(this, QString::fromLatin1(captions[kind]));
}

// ---------------------------------------------------------------------------

LineList::LineList(Dataset* lines, QWidget* parent, const LineListOptions& options)
    : QFrame(parent), lines_(lines), options_(options) {
    setObjectName(QStringLiteral("leftColumn"));
    ui::theme::setLook(this, "lineList");
    // The footer's captions follow a change of language.
    connect(&platform::translator(), &platform::Translator::languageChanged, this, &LineList::refreshLines);
    auto* leftBox = new QVBoxLayout(this);
    leftBox->setContentsMargins(4, 4, 4, 4);
    leftBox->setSpacing(4);

    auto* entryRow = new QHBoxLayout;
    e_bar = new QLineEdit(this);
    e_bar->setObjectName(QStringLiteral("e_bar"));
    e_bar->setPlaceholderText(QStringLiteral("Scan or type a code"));
    entryRow->addWidget(e_bar, 1);
    // e_bar is still created because applyScale sets its font unconditionally; the stretch keeps
    // lqty at the right.
    if (!options_.entryField) {
        e_bar->hide();
        entryRow->addStretch(1);
    }
    lqty = new TBUBlinkingLabel(this);
    lqty->setObjectName(QStringLiteral("lqty"));
    lqty->setAlignment(Qt::AlignCenter);
    lqty->setMinimumWidth(64);
    lqty->setBlinking(false);
    lqty->setText(QStringLiteral(" "));
    // Starts hidden with a blank text; showPending shows it when a quantity is pending.
    lqty->hide();
    entryRow->addWidget(lqty);
    leftBox->addLayout(entryRow);

    plabel = new TBUBlinkingLabel(this);
    plabel->setObjectName(QStringLiteral("plabel"));
    plabel->setAlignment(Qt::AlignCenter);
    plabel->setBlinking(false);
    // Switched on, the message is shown 500 ms and hidden 200 ms in turn.
    plabel->setBlinkingDelay(200);
    plabel->setBlinkingTime(500);
    // Blinking hides the label half of the time: it keeps its room, so the
    // lines below never move.
    QSizePolicy messagePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    messagePolicy.setRetainSizeWhenHidden(true);
    plabel->setSizePolicy(messagePolicy);
    leftBox->addWidget(plabel);

    auto* listRow = new QHBoxLayout;
    listRow->setSpacing(3);
    auto* strip = new QVBoxLayout;
    strip->setSpacing(3);
    strip->setContentsMargins(0, 0, 0, 0);
    // RzLabel3 is created only for a non-empty third caption and stays nullptr otherwise, so
    // callers must check it.
    RzLabel1 = new VerticalLabel(options_.notesCaption, this);
    RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
    RzLabel2 = new VerticalLabel(options_.holdCaption, this);
    RzLabel2->setObjectName(QStringLiteral("RzLabel2"));
    QList<VerticalLabel*> labels = {RzLabel1, RzLabel2};
    if (!options_.thirdCaption.isEmpty()) {
        RzLabel3 = new VerticalLabel(options_.thirdCaption, this);
        RzLabel3->setObjectName(QStringLiteral("RzLabel3"));
        labels << RzLabel3;
    }
    for (VerticalLabel* l : labels) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::Button, ui::theme::kMarker);
        pal.setColor(QPalette::ButtonText, ui::theme::kInk);
        l->setPalette(pal);
        // A stretch of 1 makes the labels share the strip's height equally above the fixed-height
        // "%" button.
        strip->addWidget(l, 1);
    }
    RzBitBtn24 = new QPushButton(QStringLiteral("%"), this);
    RzBitBtn24->setObjectName(QStringLiteral("RzBitBtn24"));
    // NoFocus keeps a tap from taking the keyboard focus; the table and the "SP" box are set the
    // same way.
    RzBitBtn24->setFocusPolicy(Qt::NoFocus);
    RzBitBtn24->setAutoDefault(false);
    strip->addWidget(RzBitBtn24);
    auto* stripBox = new QWidget(this);
    // applyScale finds the strip box by this name; with another name its findChild would return
    // null.
    stripBox->setObjectName(QStringLiteral("lineStrip"));
    stripBox->setLayout(strip);
    listRow->addWidget(stripBox);

    auto* listBox = new QVBoxLayout;
    listBox->setSpacing(0);
    tttt = new QTableView(this);
    tttt->setObjectName(QStringLiteral("tttt"));
    // Parented to the table, so the model is deleted with it.
    ttttDBTableView1 = new LinesModel(lines, tttt, options_.description);
    ttttDBTableView1->setDiscountCaption(options_.discountCaption);
    // Called only when true, because the constructor already built the default order.
    if (options_.discountLast) ttttDBTableView1->setDiscountLast(true);
    ttttDBTableView1->setObjectName(QStringLiteral("ttttDBTableView1"));
    tttt->setModel(ttttDBTableView1);
    // The PRN column is hidden but still read, for each row's ground.
    tttt->setColumnHidden(0, true);
    // The figures read left to right in a right-to-left window too.
    auto* figures = new ui::FigureDelegate(tttt);
    // A single delegate, owned by the table, serves all three figure columns.
    for (int c : {2, 3, 4}) tttt->setItemDelegateForColumn(c, figures);
    tttt->verticalHeader()->hide();
    QHeaderView* header = tttt->horizontalHeader();
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    // The figures take the width of their widest value (worked out from the
    // lines, not by measuring every cell after every change); the
    // description takes the rest, on two lines.
    for (int c = 2; c <= 4; ++c) header->setSectionResizeMode(c, QHeaderView::Fixed);
    header->setHighlightSections(false);
    header->setMinimumSectionSize(16);
    // The Ignored horizontal policy keeps the table's contents from widening the column;
    // fitColumns makes the columns fit the width the layout gives.
    tttt->setSizePolicy(QSizePolicy::Ignored, tttt->sizePolicy().verticalPolicy());
    tttt->setSelectionBehavior(QAbstractItemView::SelectRows);
    tttt->setSelectionMode(QAbstractItemView::SingleSelection);
    tttt->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tttt->setSortingEnabled(false);
    tttt->setFocusPolicy(Qt::NoFocus);
    tttt->setWordWrap(true);
    tttt->setTextElideMode(Qt::ElideRight);
    // With no horizontal scroll bar, columns wider than the viewport cannot be reached; fitColumns
    // works to avoid that.
    tttt->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tttt->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Watching the viewport lets a resize re-run fitColumns.
    tttt->viewport()->installEventFilter(this);
    listBox->addWidget(tttt, 1);

    auto* footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("ttttFooter"));
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(0, 0, 0, 0);
    footerCount = new QLabel(footer);
    footerCount->setObjectName(QStringLiteral("footerCount"));
    // The footer's captions are written in the language (refreshLines).
    footerCount->setProperty("translate", false);
    footerQty = new ui::FigureLabel(footer);
    footerQty->setProperty("translate", false);
    footerQty->setObjectName(QStringLiteral("footerQty"));
    footerTotal = new ui::FigureLabel(footer);
    footerTotal->setObjectName(QStringLiteral("footerTotal"));
    footerQty->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    footerTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    footerRow->addWidget(footerCount);
    // The footer's quantity and total share the remaining width in a 2 : 3 ratio.
    footerRow->addWidget(footerQty, 2);
    footerRow->addWidget(footerTotal, 3);
    listBox->addWidget(footer);
    listRow->addLayout(listBox, 1);
    leftBox->addLayout(listRow, 1);

    auto* sums = new QHBoxLayout;
    mylqty = new ui::FigureLabel(this);
    mylqty->setObjectName(QStringLiteral("mylqty"));
    lvat = new ui::FigureLabel(this);
    lvat->setObjectName(QStringLiteral("lvat"));
    lvat->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* unitsCaption = new QLabel(QStringLiteral("Units"), this);
    unitsCaption->setObjectName(QStringLiteral("unitsCaption"));
    auto* vatCaption = new QLabel(options_.vatCaption, this);
    vatCaption->setObjectName(QStringLiteral("vatCaption"));
    vatCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sums->addWidget(unitsCaption);
    sums->addWidget(mylqty, 1);
    sums->addWidget(vatCaption);
    sums->addWidget(lvat, 1);
    leftBox->addLayout(sums);
    // The units figure is hidden without the option, but showFigures still sets its text.
    unitsCaption->setVisible(options_.units);
    mylqty->setVisible(options_.units);

    ltotal = new ui::FigureLabel(this);
    ltotal->setObjectName(QStringLiteral("ltotal"));
    ltotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ltotal->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* totalRow = new QHBoxLayout;
    totalCaption = new QLabel(options_.totalCaption, this);
    totalCaption->setObjectName(QStringLiteral("totalCaption"));
    totalCaption->setVisible(!options_.totalCaption.isEmpty());
    totalRow->addWidget(totalCaption);
    totalRow->addWidget(ltotal, 1);
    leftBox->addLayout(totalRow);

    RzPanel8 = new QFrame(this);
    RzPanel8->setObjectName(QStringLiteral("RzPanel8"));
    auto* darkRow = new QHBoxLayout(RzPanel8);
    darkRow->setContentsMargins(6, 2, 6, 2);
    lname = new TBUBlinkingLabel(RzPanel8);
    lname->setObjectName(QStringLiteral("lname"));
    lname->setBlinking(false);
    darkRow->addWidget(lname, 1);
    auto* printerCaption = new QLabel(QStringLiteral("Printer"), RzPanel8);
    printerCaption->setObjectName(QStringLiteral("printerCaption"));
    darkRow->addWidget(printerCaption);
    lmyprn = new QLabel(RzPanel8);
    lmyprn->setObjectName(QStringLiteral("lmyprn"));
    lmyprn->setToolTip(QStringLiteral("Receipt printer"));
    darkRow->addWidget(lmyprn);
    Image1 = new QLabel(RzPanel8);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(56, 40);
    Image1->setScaledContents(true);
    darkRow->addWidget(Image1);
    cbsp = new QCheckBox(QStringLiteral("SP"), RzPanel8);
    cbsp->setObjectName(QStringLiteral("cbsp"));
    cbsp->setFocusPolicy(Qt::NoFocus);
    darkRow->addWidget(cbsp);
    // Adding Image1 to the entry row moves it out of the dark panel into this frame.
    if (options_.logoBesideEntry) entryRow->insertWidget(0, Image1);
    if (!options_.printer) {
        printerCaption->hide();
        lmyprn->hide();
        // Without a printer, the logo stays visible only if it heads the entry row.
        if (!options_.logoBesideEntry) Image1->hide();
    }
    leftBox->addWidget(RzPanel8);

    // Gives every child its first fonts and sizes; it must run last because applyScale uses every
    // widget created above.
    applyScale(1.0, true);
}

void LineList::applyScale(double k, bool roomy) {
    // Stored because showMessage and showPending size their fonts from it.
    scale_ = k;
    // Scales a pixel size and rounds it: with k = 1.5, px(13) is qRound(19.5) = 20.
    auto px = [k](int n) { return qRound(n * k); };
    // Sizes of the scroll bar and check boxes that follow the screen's size.
    ui::theme::setTouchSizes(this, k);
    e_bar->setFont(ui::theme::font(px(20)));
    // A condensed face where one is installed: more of each description and
    // narrower figures in the quarter of the screen the list has.
    QFont listFont = ui::theme::font(px(13));
    listFont.setStretch(QFont::Condensed);
    tttt->setFont(listFont);
    // Two lines of description in every row.
    tttt->verticalHeader()->setDefaultSectionSize(QFontMetrics(tttt->font()).lineSpacing() * 2 + px(6));
    RzBitBtn24->setFixedHeight(px(46));
    RzBitBtn24->setFont(ui::theme::font(px(16), true));
    findChild<QWidget*>(QStringLiteral("lineStrip"))->setFixedWidth(px(34));
    // Only the first two labels get the scaled font here.
    for (VerticalLabel* l : {RzLabel1, RzLabel2}) l->setFont(ui::theme::font(px(13), true));
    footerCount->setFont(ui::theme::font(px(12), true));
    footerQty->setPixelRange(px(12), 8);
    footerTotal->setPixelRange(px(12), 8);
    for (ui::FigureLabel* l : {footerQty, footerTotal}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    for (ui::FigureLabel* l : {mylqty, lvat}) {
        l->setFont(ui::theme::font(px(15), true));
        l->setPixelRange(px(15), 8);
        // The height comes from the bold 15-pixel metrics plus 2, so the label does not grow when
        // its text changes.
        l->setFixedHeight(QFontMetrics(ui::theme::font(px(15), true)).height() + 2);
    }
    for (const char* name : {"unitsCaption", "vatCaption"})
        findChild<QLabel*>(QString::fromLatin1(name))->setFont(ui::theme::font(px(13)));
    totalCaption->setFont(ui::theme::font(px(18), true));
    ltotal->setFont(ui::theme::font(px(34), true));
    ltotal->setPixelRange(px(34), 10);
    ltotal->setFixedHeight(px(50));
    RzPanel8->setFixedHeight(px(46));
    // Every widget in the panel gets 13 px bold first; lname is then raised to 15 px, so this
    // order matters.
    for (QWidget* w : RzPanel8->findChildren<QWidget*>()) w->setFont(ui::theme::font(px(13), true));
    lname->setFont(ui::theme::font(px(15), true));
    plabel->setFixedHeight(px(34));
    // Overrides the constructor's visibility: in the dark panel, the logo shows only on a roomy
    // screen with a printer.
    Image1->setVisible(options_.logoBesideEntry || (roomy && options_.printer));
    // Uses the width at the time of the call; a later resize does not change it.
    findChild<QLabel*>(QStringLiteral("printerCaption"))->setVisible(width() >= 360 && options_.printer);
    // Re-shows the current message with its stored colour and blinking state, so its font follows
    // the new scale.
    showMessage(plabel->text(), messageColour_, plabel->Blinking());
    // The fonts changed, so the column widths are recomputed.
    fitColumns();
}

void LineList::showMessage(const QString& text, int colour, bool blinking) {
    const QColor back = tColor(colour);
    // Kept so applyScale can show the same message again at a new scale.
    messageColour_ = colour;
    ui::theme::setDataColours(plabel, back);
    plabel->setFont(ui::theme::font(qRound(18 * scale_), true));
    plabel->setText(text);
    plabel->setBlinking(blinking);
}

void LineList::showPending(Money p) {
    // A zero amount hides the label and stops its blinking; any other amount shows it blinking.
    if (!p.isZero()) {
        lqty->setFont(ui::theme::font(qRound(20 * scale_), true));
        lqty->setText(p.toExactString());
        ui::theme::setState(lqty, "pending", true);
        lqty->show();
        lqty->setBlinking(true);
    } else {
        lqty->setBlinking(false);
        // The text is reset to a blank, as set in the constructor.
        lqty->setText(QStringLiteral(" "));
        ui::theme::setState(lqty, "pending", false);
        lqty->hide();
    }
}

void LineList::showFigures(const BillFigures& f) {
    // Units use a plain two-decimal pattern; VAT and total use the shared money pattern.
    mylqty->setText(f.units.format(QStringLiteral("0.00")));
    lvat->setText(f.vat.format(kMoney));
    ltotal->setText(f.total.format(kMoney));
}

void LineList::refreshLines() {
    Money qty, total;
    int count = 0;
    // While the dataset is inactive, the count and both sums stay zero.
    if (lines_->isActive()) {
        // A std::exception thrown while reading is logged; the footer then shows whatever was
        // summed before it.
        try {
            count = lines_->recordCount();
            const int q = lines_->fieldByName(QStringLiteral("QTY")).index();
            const int t = lines_->fieldByName(QStringLiteral("TOTAL")).index();
            for (int row = 0; row < count; ++row) {
                qty += lines_->valueAt(row, q).toMoney();
                total += lines_->valueAt(row, t).toMoney();
            }
        } catch (const std::exception& e) {
            qWarning() << "line list:" << e.what();
        }
    }
    const platform::Translator& language = platform::translator();
    // The count goes through the translator's figure formatting before it fills the "%1 lines"
    // caption.
    const QString lines = language.tr(this, kLinesCount).arg(language.figure(this, QString::number(count)));
    // Below 300 px the footer shows only the number; the full caption stays available as the
    // tooltip.
    footerCount->setText(width() >= 300 ? lines : QString::number(count));
    footerCount->setToolTip(lines);
    footerQty->setText(language.tr(this, kQtyCaption) + u' ' + language.figure(this, qty.toExactString()));
    footerTotal->setText(total.format(kMoney));
    fitColumns();
    // The record number less one gives the row: record 3 selects row 2. While the dataset is
    // inactive or editing, the value is -1 and no row is selected.
    const int current = lines_->isActive() && !lines_->isEditing() ? lines_->recNo() - 1 : -1;
    // The range check skips a record number with no matching row in the model.
    if (current >= 0 && current < ttttDBTableView1->rowCount()) {
        // Column 1 is used because column 0 is hidden.
        const QModelIndex i = ttttDBTableView1->index(current, 1);
        tttt->selectionModel()->setCurrentIndex(
            i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        tttt->scrollTo(i);
    }
}

bool LineList::eventFilter(QObject* watched, QEvent* event) {
    // The list's width is known once it is laid out: the columns follow it.
    if (watched == tttt->viewport() && event->type() == QEvent::Resize) fitColumns();
    // The event is passed on, never consumed, so the viewport still handles its own resize.
    return QFrame::eventFilter(watched, event);
}

void LineList::fitColumns() {
    // Each figure column as wide as its widest text (its caption included).
    const QFontMetrics cell(tttt->font());
    // The cell's own text margins, a grid line and a little air.
    const int pad = 2 * (tttt->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tttt) + 1) + 4;
    // Indexed by view column; entries 0 and 1 stay zero because those columns are not fixed.
    int widths[5] = {0, 0, 0, 0, 0};
    // Only the longest texts of a column are measured: figures differ in
    // width by their number of characters, hardly by which digits they are.
    const int rows = ttttDBTableView1->rowCount();
    for (int c = 2; c <= 4; ++c) {
        QStringList longest;
        qsizetype length = 0;
        for (int row = 0; row < rows; ++row) {
            const QString text = ttttDBTableView1->index(row, c).data().toString();
            // Keeps up to eight distinct texts of the greatest length. For "12.50", "3.00" and
            // "99.90", only "12.50" and "99.90" are measured.
            if (text.size() > length) {
                length = text.size();
                longest = {text};
            } else if (text.size() == length && !longest.contains(text) && longest.size() < 8) {
                longest << text;
            }
        }
        for (const QString& text : longest) widths[c] = std::max(widths[c], cell.horizontalAdvance(text));
    }
    // The captions: on a narrow list their font shrinks until every one of
    // them, the description's too, fits beside the figures.
    auto caption = [this](int c) {
        return ttttDBTableView1->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    };
    const int room = tttt->viewport()->width();
    // The header font starts at 12 scaled pixels, bold, and shrinks one pixel per pass.
    QFont headFont = ui::theme::font(qRound(12 * scale_), true);
    int columns[5] = {0, 0, 0, 0, 0};
    for (;;) {
        const QFontMetrics head(headFont);
        // The description caption counts toward the width used, but column 1 stretches, so it gets
        // no width of its own.
        int used = head.horizontalAdvance(caption(1)) + pad;
        for (int c = 2; c <= 4; ++c) {
            // Each column takes the wider of its cells and its caption, plus pad: 60 px of figures
            // and a 20 px caption give 70.
            columns[c] = std::max(widths[c], head.horizontalAdvance(caption(c))) + pad;
            used += columns[c];
        }
        // The loop stops when the captions fit, or at the smallest caption size even if they still
        // overflow the viewport.
        if (used <= room || headFont.pixelSize() <= kSmallestCaption) break;
        headFont.setPixelSize(headFont.pixelSize() - 1);
    }
    // The font is set only when it differs, so an unchanged header is not updated again.
    if (tttt->horizontalHeader()->font() != headFont) tttt->horizontalHeader()->setFont(headFont);
    for (int c = 2; c <= 4; ++c) {
        // Each figure column is shown before its width is set.
        tttt->setColumnHidden(c, false);
        tttt->setColumnWidth(c, columns[c]);
    }
}

}  // namespace touch
