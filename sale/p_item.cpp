/*
 * Edits one stock item's point-of-sale settings on the back office and then copies the saved row
 * to the till. The constructor opens Query1 on the server for the given item with cached updates,
 * and load copies that row into the editors. Save All runs store to write the editors into the
 * cache, applyUpdates to send them, and sale::copyItemToTill to copy them to the till. Cancel
 * discards the cache. The colour lives in colour_ as a 0x00BBGGRR integer and is shown on the OFRE
 * button; 0 means the item keeps the card colour.
 */
#include "sale/p_item.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "data/dataset.h"
#include "data/p_posmodule.h"
#include "platform/dialogs.h"
#include "sale/stocksearch.h"
#include "ui/theme.h"
#include "ui/touchkeys.h"

// Points at the first dialog built while it lives. A second dialog leaves it unchanged, and only
// the registered dialog clears it when destroyed.
Tf_item* f_item = nullptr;

namespace {

QColor fromBgr(int c) {
    return ui::theme::stored(c);
}

// Packs red into the low byte, as the item stores it: QColor(255, 128, 0) gives 0xFF | 0x80 << 8 =
// 0x0080FF.
int toBgr(const QColor& c) {
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

}  // namespace

// The blank last entry stands for no station. load selects it for a stored value that matches none
// of the names.
const QStringList& Tf_item::stations() {
    static const QStringList s = {QStringLiteral("KITCHEN"),  QStringLiteral("BAR"),
                                  QStringLiteral("COCKTAIL"), QStringLiteral("FAST FOOD"),
                                  QStringLiteral("OVEN"),     QStringLiteral("BOUCHERY"),
                                  QStringLiteral("SNACK"),    QString()};
    return s;
}

Tf_item::Tf_item(Tposmodule& module, const QString& item, QWidget* parent)
    : QDialog(parent), posmodule(module) {
    if (!f_item) f_item = this;
    setObjectName(QStringLiteral("f_item"));
    setWindowTitle(QStringLiteral("Item Design"));
    setSizeGripEnabled(true);
    resize(560, 420);

    // The query reads only the item's row and keeps edits in a local cache until RzBitBtn1Click
    // applies them, so Cancel can drop them without touching the server.
    Query1 = std::make_unique<Dataset>(QStringLiteral("Query1"));
    Query1->setSql({QStringLiteral("select * from stock"), QStringLiteral("where item=:myitem")});
    Query1->setCachedUpdates(true);
    Query1->setParam(QStringLiteral("myitem"), item);

    auto font = [](QWidget* w, bool bold = false) { w->setFont(ui::pixelFont(w->font(), 18, bold)); };
    auto* category = new QLabel(QStringLiteral("Pos Config."), this);
    category->setObjectName(QStringLiteral("category"));
    font(category, true);
    DESCR1 = new QLineEdit(this);
    DESCR1->setObjectName(QStringLiteral("DESCR1"));
    DESCR1->setMaxLength(50);
    OFRE = new QPushButton(this);
    OFRE->setObjectName(QStringLiteral("OFRE"));
    OFRE->setMinimumHeight(44);
    OFRE->setAutoDefault(false);
    MYPRN = new QComboBox(this);
    MYPRN->setObjectName(QStringLiteral("MYPRN"));
    MYPRN->addItems(stations());
    POSPRICE1 = new QLineEdit(this);
    POSPRICE1->setObjectName(QStringLiteral("POSPRICE1"));
    POSPRICE1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    POSORDER = new QSpinBox(this);
    POSORDER->setObjectName(QStringLiteral("POSORDER"));
    POSORDER->setRange(-99999, 99999);
    POSORDER->setMinimumHeight(44);
    for (QWidget* w : std::initializer_list<QWidget*>{DESCR1, OFRE, MYPRN, POSPRICE1, POSORDER}) {
        font(w);
        w->setProperty("translate", false);
    }

    auto* rows = new QGridLayout;
    rows->setVerticalSpacing(8);
    rows->addWidget(category, 0, 0, 1, 2);
    const QStringList captions = {QStringLiteral("Description"), QStringLiteral("Color"),
                                  QStringLiteral("Printer"), QStringLiteral("Price"),
                                  QStringLiteral("Order")};
    // Paired with captions by index, so both lists must keep the same length and order. Row 0
    // holds the category label, so the editors start at row 1.
    const QList<QWidget*> editors = {DESCR1, OFRE, MYPRN, POSPRICE1, POSORDER};
    for (int i = 0; i < captions.size(); ++i) {
        auto* l = new QLabel(captions[i], this);
        font(l, true);
        l->setBuddy(editors[i]);
        rows->addWidget(l, i + 1, 0);
        rows->addWidget(editors[i], i + 1, 1);
    }
    rows->setColumnStretch(1, 1);

    RzBitBtn1 = new QPushButton(QStringLiteral("Save All"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    for (QPushButton* b : {RzBitBtn1, RzBitBtn2}) {
        b->setMinimumSize(150, 56);
        font(b, true);
        // No button becomes the dialog's default when it takes focus, so Enter in a field neither
        // saves nor cancels.
        b->setAutoDefault(false);
    }
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(RzBitBtn1);
    bottom->addWidget(RzBitBtn2);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(14, 14, 14, 14);
    root->addLayout(rows);
    root->addStretch(1);
    root->addLayout(bottom);

    connect(OFRE, &QPushButton::clicked, this, &Tf_item::ColourClick);
    connect(RzBitBtn1, &QPushButton::clicked, this, &Tf_item::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &Tf_item::RzBitBtn2Click);

    // A failed open is reported, but the dialog still opens. load then finds no active row and
    // disables Save All.
    try {
        Query1->setConnection(&posmodule.server());
        Query1->open();
    } catch (const std::exception& e) {
        qWarning() << "item design:" << e.what();
        ui::show(Outcome::failed(QStringLiteral("The item could not be read from the back office."), e));
    }
    load();
    DESCR1->setFocus();
}

Tf_item::~Tf_item() {
    if (f_item == this) f_item = nullptr;
}

void Tf_item::setColour(int bgr) {
    colour_ = bgr;
    if (bgr == 0) {  // no colour of its own: the card keeps the card colour
        OFRE->setText(QStringLiteral("Card Color"));
        ui::theme::setDataColours(OFRE, QColor());
        return;
    }
    const QColor c = fromBgr(bgr);
    OFRE->setText(c.name());
    ui::theme::setDataColours(OFRE, c);
}

void Tf_item::load() {
    // Save All is enabled only when the item's row was read, so store never edits an empty or
    // closed query.
    const bool row = Query1->isActive() && !Query1->isEmpty();
    RzBitBtn1->setEnabled(row);
    if (!row) return;
    const Dataset& q = *Query1;
    DESCR1->setText(q[QStringLiteral("DESCR1")].asString());
    setColour(int(q[QStringLiteral("OFRE")].asInt()));
    const int station = stations().indexOf(q[QStringLiteral("MYPRN")].asString());
    MYPRN->setCurrentIndex(station < 0 ? stations().size() - 1 : station);
    POSPRICE1->setText(q[QStringLiteral("POSPRICE1")].asMoney().toExactString());
    POSORDER->setValue(int(q[QStringLiteral("POSORDER")].asInt()));
}

void Tf_item::ColourClick() {
    const QColor c = QColorDialog::getColor(fromBgr(colour_), this, QStringLiteral("Color"));
    // Cancelling the colour dialog returns an invalid colour, which leaves colour_ and the button
    // unchanged.
    if (c.isValid()) setColour(toBgr(c));
}

bool Tf_item::store() {
    // The price is parsed before the row is put into edit mode, so a bad price leaves the cache
    // untouched.
    const std::optional<Money> price = Money::tryParse(POSPRICE1->text().trimmed());
    if (!price) {
        ui::show(Outcome::refused(QStringLiteral("The price is not a number.")));
        POSPRICE1->setFocus();
        return false;
    }
    Dataset& q = *Query1;
    // edit and post change only the cached row; nothing reaches the server until applyUpdates.
    q.edit();
    q[QStringLiteral("DESCR1")].setValue(DESCR1->text());
    q[QStringLiteral("OFRE")].setValue(int64_t(colour_));
    q[QStringLiteral("MYPRN")].setValue(MYPRN->currentText());
    q[QStringLiteral("POSPRICE1")].setValue(*price);
    q[QStringLiteral("POSORDER")].setValue(int64_t(POSORDER->value()));
    q.post();
    return true;
}

void Tf_item::RzBitBtn1Click() {
    try {
        // A false from store has already told the cashier, so the window stays open without a
        // second message.
        if (!store()) return;
        Query1->applyUpdates();
    } catch (const std::exception& e) {
        ui::show(Outcome::failed(QStringLiteral("Error To Save!!!"), e));
        return;  // the window stays open with the changes
    }
    // By this point the back office holds the change, so a failed or missing till copy is only
    // reported and the dialog still closes as accepted.
    try {
        if (!sale::copyItemToTill(posmodule, *Query1))
            qWarning() << "item design: the till has no row of item"
                       << (*Query1)[QStringLiteral("ITEM")].asString();
    } catch (const std::exception& e) {
        ui::show(
            Outcome::failed(QStringLiteral("The item was saved on the back office but not on the till."), e));
    }
    accept();
}

void Tf_item::RzBitBtn2Click() {
    try {
        // Discards the cached edits. A failure here is only logged, and the dialog still closes as
        // rejected.
        Query1->cancelUpdates();
    } catch (const std::exception& e) {
        qWarning() << "item design:" << e.what();
    }
    reject();
}
