/*
 * Builds and runs the tender dialog: a six-column keypad and four amount fields in a fixed-size
 * frame, all reading from and writing to the `tender` object. When shown, the tender starts from
 * the current bill's total and second-currency rate, and resumes from the cash the bill already
 * records if its receipt was printed. Key presses, the clearing key and typing in the two cash
 * fields each update `tender`, and the fields are then redrawn from it. "Close Invoice" passes the
 * tender to sale::closeInvoice and ends with OK or with kNotClosed. Every ending goes through
 * done, which leaves the typed cash in the bill.
 */
#include "sale/p_helpdesk.h"

#include <QDebug>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "data/dataset.h"
#include "data/p_posmodule.h"
#include "platform/dialogs.h"
#include "platform/translator.h"
#include "sale/bill.h"
#include "sale/linecommands.h"
#include "ui/touchkeys.h"
#include "ui/windowguard.h"

// Set by the constructor. The destructor clears it only while it still points to that window, so
// destroying an older window never nulls a newer one.
Tf_helpdesk* f_helpdesk = nullptr;

namespace {

// "Close Invoice" with a cash text that is not a number: neither OK nor Cancel.
constexpr int kNotClosed = 2;

QLabel* caption(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(ui::pixelFont(l->font(), 22, true));
    return l;
}

// Every field starts at "0". Read-only fields also get Qt::NoFocus, so neither Tab nor a click can
// put the cursor in the amount or change field.
QLineEdit* field(const char* name, QWidget* parent, bool readOnly) {
    auto* e = new QLineEdit(QStringLiteral("0"), parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setFont(ui::pixelFont(e->font(), 32, true));
    e->setFixedHeight(48);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setReadOnly(readOnly);
    if (readOnly) e->setFocusPolicy(Qt::NoFocus);
    e->setProperty("translate", false);
    return e;
}

// Writing only changed text avoids a needless textChanged. When Edit1 or Edit4 does change here,
// Edit1Change or Edit4Change runs and hands the same text back to tender.setText.
void showText(QLineEdit* e, const QString& text) {
    if (e->text() != text) e->setText(text);
}

// The cash field the keys type into is framed.
void markActive(QLineEdit* e, bool active) {
    // Returns early when the property already matches. Otherwise the widget is repolished, because
    // a style sheet keyed on a dynamic property only re-applies after unpolish and polish.
    if (e->property("active").toBool() == active) return;
    e->setProperty("active", active);
    e->style()->unpolish(e);
    e->style()->polish(e);
}

}  // namespace

Tf_helpdesk::Tf_helpdesk(Tposmodule& module, QWidget* parent)
    : QDialog(parent, ui::dialogFlags(false, false, true)), posmodule(module) {
    // Registered first, so the global names this window for as long as it exists.
    f_helpdesk = this;
    setObjectName(QStringLiteral("f_helpdesk"));
    setWindowTitle(QStringLiteral("Help Desk"));
    setFixedSize(568, 546);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    // The keypad: digits narrow, the amount keys wide enough for "100000".
    auto* pad = new QGridLayout;
    pad->setSpacing(6);
    // Key i goes to row i / 6 and column i % 6; for example, the eighth key (i = 7) lands in row
    // 1, column 1. A key with an empty caption becomes the clearing key and runs ClearClick. Every
    // other key runs KeyClick, which passes its caption to the tender.
    for (int i = 0; i < sale::kTenderKeys.size(); ++i) {
        const QString& text = sale::kTenderKeys[i];
        QPushButton* k = ui::touchKey(text, frame, QSize(60, 66));
        k->setFont(ui::pixelFont(k->font(), 24, true));
        k->setProperty("translate", false);
        if (text.isEmpty()) {
            clearKey = k;
            k->setObjectName(QStringLiteral("clearKey"));
            k->setIcon(ui::clearKeyIcon(QSize(48, 34)));
            k->setIconSize(QSize(48, 34));
            k->setAccessibleName(QStringLiteral("Clear"));
            connect(k, &QPushButton::clicked, this, &Tf_helpdesk::ClearClick);
        } else {
            k->setObjectName(QStringLiteral("key") + text);
            connect(k, &QPushButton::clicked, this, &Tf_helpdesk::KeyClick);
        }
        keys << k;
        pad->addWidget(k, i / 6, i % 6);
    }
    // Columns 0 to 3 stretch 10 and columns 4 and 5 stretch 17, so each of the last two columns
    // gets 17/74 of the spare width.
    for (int c = 0; c < 6; ++c) pad->setColumnStretch(c, c < 4 ? 10 : 17);

    Edit3 = field("Edit3", frame, true);
    Edit1 = field("Edit1", frame, false);
    Edit4 = field("Edit4", frame, false);
    Edit2 = field("Edit2", frame, true);
    DBText1 = new QLabel(frame);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    DBText1->setFont(ui::pixelFont(DBText1->font(), 20, true));
    DBText1->setMinimumWidth(90);
    DBText1->setAlignment(Qt::AlignCenter);
    DBText1->setProperty("translate", false);
    connect(Edit1, &QLineEdit::textChanged, this, &Tf_helpdesk::Edit1Change);
    connect(Edit4, &QLineEdit::textChanged, this, &Tf_helpdesk::Edit4Change);
    // eventFilter acts only on these two fields, since only they are watched.
    Edit1->installEventFilter(this);
    Edit4->installEventFilter(this);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(6);
    fields->addWidget(caption(QStringLiteral("Amount : "), frame), 0, 0);
    fields->addWidget(Edit3, 0, 1, 1, 2);
    fields->addWidget(caption(QStringLiteral("Cash In LC: "), frame), 1, 0);
    fields->addWidget(Edit1, 1, 1, 1, 2);
    fields->addWidget(caption(QStringLiteral("Cash In 2: "), frame), 2, 0);
    fields->addWidget(Edit4, 2, 1);
    fields->addWidget(DBText1, 2, 2);
    fields->addWidget(caption(QStringLiteral("Cash Out : "), frame), 3, 0);
    fields->addWidget(Edit2, 3, 1, 1, 2);
    fields->setColumnStretch(1, 1);

    // autoDefault is off for these buttons, so focusing one never makes it the default. Enter
    // therefore stays with "Close Invoice".
    auto bottom = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, frame);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumSize(160, 58);
        b->setFont(ui::pixelFont(b->font(), 20, true));
        b->setAutoDefault(false);
        return b;
    };
    RzBitBtn2 = bottom("RzBitBtn2", QStringLiteral("Point"));
    fcImageBtn1 = bottom("fcImageBtn1", QStringLiteral("Wait"));
    RzBitBtn1 = bottom("RzBitBtn1", QStringLiteral("Close Invoice"));
    RzBitBtn1->setDefault(true);  // Enter in a cash field closes the invoice
    connect(RzBitBtn1, &QPushButton::clicked, this, &Tf_helpdesk::RzBitBtn1Click);
    // "Wait" rejects, which also runs done and keeps the typed cash.
    connect(fcImageBtn1, &QPushButton::clicked, this, &QDialog::reject);
    ui::setEscapeButton(fcImageBtn1);  // Escape is "Wait"
    connect(RzBitBtn2, &QPushButton::clicked, this, &Tf_helpdesk::RzBitBtn2Click);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(10);
    bar->addWidget(RzBitBtn2);
    bar->addStretch(1);
    bar->addWidget(fcImageBtn1);
    bar->addStretch(1);
    bar->addWidget(RzBitBtn1);

    auto* body = new QVBoxLayout(frame);
    body->setContentsMargins(10, 10, 10, 10);
    body->setSpacing(10);
    body->addLayout(pad);
    body->addLayout(fields);
    body->addStretch(1);
    body->addLayout(bar);

    setTabOrder(Edit1, Edit4);
    platform::translator().add(this);
}

Tf_helpdesk::~Tf_helpdesk() {
    if (f_helpdesk == this) f_helpdesk = nullptr;
}

// The active field is framed from tender.active(), so the frame follows keypad and focus changes
// alike.
void Tf_helpdesk::showTender() {
    showText(Edit3, tender.amountText());
    showText(Edit1, tender.cashLocal());
    showText(Edit4, tender.cashSecond());
    showText(Edit2, tender.changeShown());
    markActive(Edit1, tender.active() == sale::Tender::Field::CashLocal);
    markActive(Edit4, tender.active() == sale::Tender::Field::CashSecond);
}

// If reading the bill throws, the error is shown and the tender is not restarted. The fields are
// still drawn from whatever the tender holds. Edit1 gets focus with its text selected, so the
// first typed digit replaces the "0".
void Tf_helpdesk::FormShow() {
    try {
        const sale::Bill bill(*posmodule.CURRFAC);
        tender.start(bill.total(), bill.secondRate());
        DBText1->setText(bill.secondRate().format(QStringLiteral("#,0.####")));
        // A bill whose closing printed its receipt and is being finished
        // shows the cash it already records.
        if (bill.printed() && (!bill.cashIn().isZero() || !bill.cashInSecond().isZero()))
            tender.resume(bill.cashIn(), bill.cashInSecond());
    } catch (const std::exception& e) {
        ui::show(Outcome::failed(QStringLiteral("The bill could not be read."), e));
    }
    showTender();
    Edit1->setFocus();
    Edit1->selectAll();
}

void Tf_helpdesk::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Centres the dialog over the parent's top-level window. For example, a window centred at
    // (683, 384) and this 568×546 rect, whose centre is (283, 272), give a position of (400, 112).
    if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
    FormShow();
}

// A printable key typed into a field showing only "0" first selects it, so the key replaces it.
// Focus or a click makes that field the one the keypad types into. The event is always passed on.
bool Tf_helpdesk::eventFilter(QObject* watched, QEvent* e) {
    // Typed from the keyboard, a cash field that shows its "0" takes the
    // text in place of the "0" as the keys do, however the field was
    // entered (a click leaves the cursor beside the "0").
    if (e->type() == QEvent::KeyPress && (watched == Edit1 || watched == Edit4)) {
        auto* field = static_cast<QLineEdit*>(watched);
        const QString typed = static_cast<QKeyEvent*>(e)->text();
        if (!typed.isEmpty() && typed.at(0).isPrint() && field->text().trimmed() == QLatin1String("0"))
            field->selectAll();
    }
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::MouseButtonPress) {
        if (watched == Edit1 || watched == Edit4) {
            tender.setActive(watched == Edit1 ? sale::Tender::Field::CashLocal
                                              : sale::Tender::Field::CashSecond);
            markActive(Edit1, watched == Edit1);
            markActive(Edit4, watched == Edit4);
        }
    }
    return QDialog::eventFilter(watched, e);
}

void Tf_helpdesk::KeyClick() {
    // sender() is a button only when a key's clicked signal fired; any other caller gets nothing
    // done.
    auto* k = qobject_cast<QPushButton*>(sender());
    if (!k) return;
    tender.press(k->text());
    showTender();
}

void Tf_helpdesk::ClearClick() {
    // An empty caption is what the clearing key carries in kTenderKeys, so both paths press the
    // same thing.
    tender.press(QString());
    showTender();
}

void Tf_helpdesk::Edit1Change() {
    // Only the change field is redrawn here, leaving the field being typed in untouched.
    tender.setText(sale::Tender::Field::CashLocal, Edit1->text());
    showText(Edit2, tender.changeShown());
}

void Tf_helpdesk::Edit4Change() {
    tender.setText(sale::Tender::Field::CashSecond, Edit4->text());
    showText(Edit2, tender.changeShown());
}

void Tf_helpdesk::RzBitBtn1Click() {
    // An empty error means the cash and change are recorded, so the dialog answers OK. Otherwise
    // the message is shown and the dialog ends with kNotClosed, a code different from both
    // Accepted and Rejected.
    const QString error = sale::closeInvoice(*posmodule.CURRFAC, tender);
    if (error.isEmpty()) {
        accept();
        return;
    }
    ui::dialogs().message(error, ui::Icon::Error);
    done(kNotClosed);
}

void Tf_helpdesk::RzBitBtn2Click() {
    const auto& window = sale::customerWindow();
    // With no customer window registered, the feature is reported unavailable and nothing else
    // changes.
    if (!window) {
        sale::notAvailable(QStringLiteral("Contact Detail"));
        return;
    }
    std::optional<sale::ChosenCustomer> c;
    try {
        // A throwing customer window or a failed attach is only logged; the dialog stays open.
        c = window(posmodule);
    } catch (const std::exception& e) {
        qWarning() << "help desk, customer window:" << e.what();
    }
    if (c) {
        const QString error = sale::attachCustomer(posmodule, c->id, c->name);
        if (!error.isEmpty()) qWarning() << "help desk, point:" << error;
    }
    // Points cashed in the customer window lowered the bill: the amount to
    // pay and the change follow it.
    try {
        // The total is re-read even when no customer was chosen, so the amount and change always
        // match the bill as it stands.
        tender.setAmount(sale::Bill(*posmodule.CURRFAC).total());
    } catch (const std::exception& e) {
        qWarning() << "help desk, the bill's total after point:" << e.what();
    }
    showTender();
    // The keyboard back in the cash field the cashier was in (the one the
    // keys type into), so that typing goes on there; Enter there still
    // closes the invoice.
    QLineEdit* field = tender.active() == sale::Tender::Field::CashSecond ? Edit4 : Edit1;
    field->setFocus(Qt::OtherFocusReason);
}

// Runs for accept, reject, Escape and done(kNotClosed) alike, so no way of leaving skips
// sale::leaveTender.
void Tf_helpdesk::done(int r) {
    // Whichever way the dialog ends, the bill keeps the cash typed, unposted.
    sale::leaveTender(*posmodule.CURRFAC, tender);
    QDialog::done(r);
}
