/*
 * Shows the dining room as a dialog, with an Exit bar on top and a map panel below. FormCreate,
 * called from the constructor, places one TTable widget in the panel for each row that
 * readTableMap returns, at that row's stored position and size. Each TTable paints itself as a
 * filled rectangle with its number on it. SetStatus picks the fill through statusColour and then
 * repaints.
 */
#include "restaurant/restaurantmap.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "data/p_posmodule.h"
#include "platform/dialogs.h"
#include "restaurant/tablemap.h"
#include "ui/theme.h"
#include "ui/windowguard.h"

TTable::TTable(QWidget* owner) : QWidget(owner), brush_(ui::theme::kBase) {
    // This is only the size before placing: AddTableShape's setGeometry replaces it with the
    // stored size.
    resize(50, 50);
}

void TTable::SetStatus(int value) {
    Status = value;
    // A status with no colour (anything but 0, 1 or 2) still updates Status, but the fill keeps
    // its previous colour, which is kBase for a fresh table.
    if (const auto c = restaurant::statusColour(value)) brush_ = QColor::fromRgb(*c);
    update();
}

void TTable::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(ui::theme::kInk, 1));
    p.setBrush(brush_);
    // Shrinking the rectangle by one pixel keeps the 1-pixel outline's right and bottom edges
    // inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // Bold, as large as the table allows, for a room seen from the counter.
    QFont f = font();
    // The size is 30% of the shorter side, kept between 11 and 28 pixels. For example, a 50×50
    // table gets 15 px, a 20-pixel-wide one gets 11 and a 120×120 one gets 28.
    f.setPixelSize(std::clamp(std::min(width(), height()) * 3 / 10, 11, 28));
    f.setBold(true);
    p.setFont(f);
    const QFontMetrics fm(f);
    const QString text = QString::number(TableNumber);
    // Centred as the text "0" is high: the same line for every table.
    const int x = (width() - fm.horizontalAdvance(text)) / 2;
    const int y = (height() - fm.height()) / 2;
    // The text colour is chosen from the fill, so the number stays readable on green, red or
    // yellow.
    p.setPen(ui::theme::readableOn(brush_));
    p.drawText(x, y + fm.ascent(), text);
}

// ---------------------------------------------------------------------------

TRestaurantMapForm::TRestaurantMapForm(Tposmodule& module, QWidget* parent)
    : QDialog(parent), posmodule_(module) {
    setObjectName(QStringLiteral("RestaurantMapForm"));
    setWindowTitle(QStringLiteral("RestaurantMapForm"));
    resize(870, 480);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* top = new QFrame(this);
    top->setObjectName(QStringLiteral("topPanel"));
    top->setFixedHeight(52);
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(6, 4, 6, 4);
    row->addStretch(1);
    RzBitBtn1 = new QPushButton(QStringLiteral("Exit"), top);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn1->setMinimumSize(120, 44);
    RzBitBtn1->setFont(ui::theme::font(16, true));
    RzBitBtn1->setAutoDefault(false);
    ui::setEscapeButton(RzBitBtn1);
    row->addWidget(RzBitBtn1);
    root->addWidget(top);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // Without auto-fill, the frame would not paint the Window colour set in its palette.
    Panel1->setAutoFillBackground(true);
    QPalette map = Panel1->palette();
    map.setColor(QPalette::Window, ui::theme::stored(16775408));
    Panel1->setPalette(map);
    // A stretch of 1 gives the map all the height left below the fixed 52-pixel bar.
    root->addWidget(Panel1, 1);

    connect(RzBitBtn1, &QPushButton::clicked, this, &TRestaurantMapForm::RzBitBtn1Click);
    FormCreate();
}

TTable* TRestaurantMapForm::AddTableShape(const QString& tableNo, int left, int top, int width, int height) {
    // Parenting to Panel1 makes the geometry relative to the map area and gives the panel
    // ownership of the shape.
    auto* shape = new TTable(Panel1);
    shape->setGeometry(left, top, width, height);
    bool ok = false;
    // A number that is not a whole number parses to 0, so the table is labelled 0. `ok` is not
    // used here because readTableMap reports that case separately.
    shape->TableNumber = tableNo.trimmed().toInt(&ok);
    // Calling show() makes a shape appear even when it is added after the map is already visible.
    shape->show();
    return shape;
}

void TRestaurantMapForm::FormCreate() {
    std::vector<restaurant::MapTable> tables;
    try {
        tables = restaurant::readTableMap(posmodule_.pos());
    } catch (const std::exception& e) {
        // On a read failure, the message is shown and the map stays empty. The dialog still opens.
        ui::show(Outcome::failed(QStringLiteral("The tables could not be read."), e));
        return;
    }
    QStringList unreadable;
    // Shapes are created in row order, so where two tables overlap, the later one is drawn on top.
    for (const restaurant::MapTable& t : tables) {
        TTable* shape =
            AddTableShape(t.tableNo, t.place.left(), t.place.top(), t.place.width(), t.place.height());
        if (!t.numberRead) unreadable << t.tableNo;
        // A table without a status (its number was unreadable) gets no colour and keeps the base
        // fill.
        if (t.status) shape->SetStatus(*t.status);
    }
    // A table whose number is no whole number stays white, numbered 0; the
    // others are still drawn.
    if (!unreadable.isEmpty())
        ui::dialogs().message(QStringLiteral("These table numbers are not whole numbers: %1")
                                  .arg(unreadable.join(QStringLiteral(", "))),
                              ui::Icon::Warning);
}

void TRestaurantMapForm::RzBitBtn1Click() {
    // Closing through accept() ends a modal exec() with QDialog::Accepted; the map itself changes
    // no data.
    accept();
}
