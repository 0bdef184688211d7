/*
 * Shows and saves a customer contact found by telephone or point card, together with the contact's
 * points and purchase history. The book member, a sale::ContactBook over either the back office or
 * a local store, does every look-up and save. Query1 holds the contact found, empty when there is
 * none, and myCARD holds the card that the next telephone look-up passes with it. Enter in the
 * telephone field, leaving that field, the Tel button, and the point-card and name searches all
 * end in reopen or a book look-up. These refill Query1 and then the points and history, and
 * fillFields copies Query1 into the fields. Ok hands the typed fields to book.save and closes only
 * when the save succeeds.
 */
#include "sale/p_telep.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/p_posmodule.h"
#include "platform/dialogs.h"
#include "platform/translator.h"
#include "platform/windowtexts.h"
#include "ui/bublinkinglabel.h"
#include "ui/theme.h"
#include "ui/touchkeyboard.h"
#include "ui/touchkeys.h"
#include "ui/windowguard.h"

Tf_telep* f_telep = nullptr;

namespace {

// Values that match no telephone and no card, for a look-up by the other.
const QString kNoCard = QStringLiteral("HHH");
const QString kNoPhone = QStringLiteral("HHHH");
// The captions of the customer's items, in the window's language.
const QString kItemCaption = platform::windowText("Item");
const QString kQtyCaption = platform::windowText("Qty");

// Shared look of the dialog's buttons, with a default minimum of 150 × 56. autoDefault is off, so
// no button becomes the default when it takes focus.
QPushButton* button(const char* name, const QString& text, QWidget* parent, QSize min = {150, 56}) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(min);
    b->setFont(ui::pixelFont(b->font(), 18, true));
    b->setAutoDefault(false);
    return b;
}

QLineEdit* edit(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // Only the telephone field, Edit1, is bold.
    e->setFont(ui::pixelFont(e->font(), 20, e->objectName() == QLatin1String("Edit1")));
    e->setMinimumHeight(38);
    e->setProperty("translate", false);
    return e;
}

QLabel* caption(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(ui::pixelFont(l->font(), 18, true));
    return l;
}

// The name search: every contact by name, narrowed as a name is typed.
std::optional<sale::Contact> searchByName(const QList<sale::Contact>& all, QWidget* parent) {
    QDialog d(parent);
    d.setObjectName(QStringLiteral("sss"));
    d.setWindowTitle(QStringLiteral("Search"));
    ui::theme::setLook(&d, "contacts");
    d.resize(520, 520);
    auto* find = edit("SearchEdit", &d);
    auto* list = new QListWidget(&d);
    list->setObjectName(QStringLiteral("SearchList"));
    list->setFont(ui::pixelFont(list->font(), 20));
    // Rows go in the order of all and are only ever hidden, never removed, so a row's index is the
    // index of its contact in all.
    for (const sale::Contact& c : all) {
        auto* row = new QListWidgetItem(c.name + QStringLiteral("   ") + c.phone, list);
        row->setData(Qt::UserRole, c.name);
        row->setSizeHint(QSize(0, 44));
    }
    auto filter = [list](const QString& typed) {
        QListWidgetItem* firstShown = nullptr;
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* row = list->item(i);
            // Only the name kept in UserRole is matched, not the telephone also shown in the row.
            // Empty text matches every name.
            const bool shown = row->data(Qt::UserRole).toString().contains(typed, Qt::CaseInsensitive);
            row->setHidden(!shown);
            if (shown && !firstShown) firstShown = row;
        }
        // The first shown row becomes current. When no row is shown, the current item is null and
        // the search returns nothing.
        list->setCurrentItem(firstShown);
    };
    QObject::connect(find, &QLineEdit::textChanged, &d, filter);
    filter(QString());
    const ui::AnswerButtons answers = ui::answerButtons(&d, {.ok = QStringLiteral("Ok")});
    QObject::connect(list, &QListWidget::itemActivated, &d, &QDialog::accept);
    auto* box = new QVBoxLayout(&d);
    box->addWidget(find);
    box->addWidget(list, 1);
    box->addLayout(answers.row(true));
    find->setFocus();
    // Nothing is chosen when the dialog is cancelled or the current row is hidden.
    if (d.exec() != QDialog::Accepted || !list->currentItem() || list->currentItem()->isHidden())
        return std::nullopt;
    return all.value(list->row(list->currentItem()));
}

}  // namespace

// Without a store argument, the dialog works on the back office.
Tf_telep::Tf_telep(Tposmodule& module, QWidget* parent)
    : Tf_telep(module, sale::ContactStore::BackOffice, parent) {}

Tf_telep::Tf_telep(Tposmodule& module, sale::ContactStore store, QWidget* parent)
    : QDialog(parent), posmodule(module), book(module, store) {
    // Only a back-office dialog registers as f_telep, and only when none is registered yet; a
    // local one is named f_telep2.
    if (!f_telep && store == sale::ContactStore::BackOffice) f_telep = this;
    setObjectName(store == sale::ContactStore::BackOffice ? QStringLiteral("f_telep")
                                                          : QStringLiteral("f_telep2"));
    setWindowTitle(QStringLiteral("Contact Detail"));
    setFixedSize(877, 565);
    ui::theme::setLook(this, "contacts");
    build();
    platform::translator().add(this);
    // A tree's column captions are no property of a control: set in the language here.
    auto captions = [this] {
        const platform::Translator& t = platform::translator();
        cxGrid1->setHeaderLabels({t.tr(this, kItemCaption), t.tr(this, kQtyCaption)});
    };
    captions();
    connect(&platform::translator(), &platform::Translator::languageChanged, this, captions);
}

Tf_telep::~Tf_telep() {
    if (f_telep == this) f_telep = nullptr;
}

void Tf_telep::build() {
    const bool local = book.store() == sale::ContactStore::Local;

    // The telephone keypad.
    auto* pad = new QGridLayout;
    pad->setSpacing(4);
    const QStringList digits = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    for (int i = 0; i < digits.size(); ++i) {
        QPushButton* k = ui::touchKey(digits[i], this, QSize(90, 56));
        k->setObjectName(QStringLiteral("key") + digits[i]);
        k->setFont(ui::pixelFont(k->font(), 24, true));
        k->setProperty("translate", false);
        connect(k, &QPushButton::clicked, this, &Tf_telep::KeyClick);
        // Ten keys in rows of three. "0", the tenth key, lands at row 3, column 0, and the clear
        // key fills columns 1 and 2 of that row.
        pad->addWidget(k, i / 3, i % 3);
    }
    QPushButton* clear = ui::touchKey(QString(), this, QSize(90, 56));
    clear->setObjectName(QStringLiteral("clearKey"));
    clear->setIcon(ui::clearKeyIcon(QSize(48, 34)));
    clear->setIconSize(QSize(48, 34));
    clear->setAccessibleName(QStringLiteral("Clear"));
    connect(clear, &QPushButton::clicked, this, &Tf_telep::ClearClick);
    pad->addWidget(clear, 3, 1, 1, 2);

    RzBitBtn5 = button("RzBitBtn5", local ? QStringLiteral("Out Point") : QStringLiteral("Out  Cash Point"),
                       this, {180, 56});
    RzBitBtn1 = button("RzBitBtn1", QStringLiteral("Point Card"), this, {180, 56});
    RzBitBtn6 = button("RzBitBtn6", QStringLiteral("Refresh"), this, {150, 44});
    KeyboardBtn = button("KeyboardBtn", QStringLiteral("Keyboard"), this, {180, 44});
    HideBtn = button("HideBtn", QStringLiteral("Hide"), this, {180, 44});
    for (QPushButton* b : {RzBitBtn5, RzBitBtn1, RzBitBtn6, KeyboardBtn, HideBtn})
        b->setFocusPolicy(Qt::TabFocus);
    auto* side = new QVBoxLayout;
    side->setSpacing(6);
    side->addWidget(RzBitBtn5);
    side->addWidget(RzBitBtn1);
    side->addStretch(1);
    side->addWidget(KeyboardBtn);
    side->addWidget(HideBtn);
    // Refresh, like the points labels below, shows only for the back-office store.
    RzBitBtn6->setVisible(!local);

    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    top->addLayout(pad);
    top->addLayout(side);

    // The fields.
    TelBtn = button("TelBtn", QStringLiteral("Tel:"), this, {90, 40});
    TelBtn->setFocusPolicy(Qt::NoFocus);
    Edit1 = edit("Edit1", this);
    Edit3 = edit("Edit3", this);
    Edit2 = edit("Edit2", this);
    Edit4 = edit("Edit4", this);
    Edit1->setMaxLength(20);
    Edit3->setMaxLength(50);
    Edit2->setMaxLength(70);
    Edit4->setMaxLength(20);
    lqty = new TBUBlinkingLabel(this);
    lqty->setObjectName(QStringLiteral("lqty"));
    lqty->setFont(ui::pixelFont(lqty->font(), 16, true));
    lqty->setProperty("translate", false);
    // The message has its room from the start: the fields do not narrow
    // when it shows, nor widen when it goes.
    lqty->setFixedWidth(lqty->fontMetrics().horizontalAdvance(sale::kTelNotFound) + 8);
    lqty->hide();
    RzBitBtn2 = button("RzBitBtn2", QStringLiteral("..."), this, {56, 40});
    RzBitBtn2->setFocusPolicy(Qt::TabFocus);
    RzBitBtn2->setAccessibleName(QStringLiteral("Search by name"));

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(6);
    fields->setVerticalSpacing(6);
    fields->addWidget(TelBtn, 0, 0);
    fields->addWidget(Edit1, 0, 1);
    fields->addWidget(lqty, 0, 2);
    fields->addWidget(caption(QStringLiteral("Name :"), this), 1, 0);
    fields->addWidget(Edit3, 1, 1);
    fields->addWidget(RzBitBtn2, 1, 2);
    fields->addWidget(caption(QStringLiteral("Address 1 :"), this), 2, 0);
    // Address and card span both columns. Telephone and name leave column 2 to the not-found
    // message and the name-search button.
    fields->addWidget(Edit2, 2, 1, 1, 2);
    fields->addWidget(caption(QStringLiteral("Card No: "), this), 3, 0);
    fields->addWidget(Edit4, 3, 1, 1, 2);
    fields->setColumnStretch(1, 1);

    pointsLabel = new QLabel(this);
    pointsLabel->setObjectName(QStringLiteral("pointsLabel"));
    pointsLabel->setFont(ui::pixelFont(pointsLabel->font(), 20, true));
    pointsLabel->setTextFormat(Qt::RichText);
    amountLabel = new QLabel(this);
    amountLabel->setObjectName(QStringLiteral("amountLabel"));
    amountLabel->setFont(ui::pixelFont(amountLabel->font(), 20, true));
    for (QLabel* l : {pointsLabel, amountLabel}) {
        l->setProperty("translate", false);
        l->setVisible(!local);
    }

    auto* points = new QHBoxLayout;
    points->setSpacing(24);
    points->addWidget(pointsLabel);
    points->addWidget(amountLabel);
    points->addStretch(1);
    points->addWidget(RzBitBtn6);

    auto* left = new QVBoxLayout;
    left->setSpacing(8);
    left->addLayout(top);
    left->addLayout(fields);
    left->addLayout(points);
    left->addStretch(1);

    cxGrid1 = new QTreeWidget(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setHeaderLabels({kItemCaption, kQtyCaption});
    cxGrid1->setFont(ui::pixelFont(cxGrid1->font(), 16));
    cxGrid1->setRootIsDecorated(false);
    cxGrid1->setItemsExpandable(false);
    cxGrid1->setFocusPolicy(Qt::TabFocus);
    cxGrid1->header()->setFont(ui::pixelFont(cxGrid1->font(), 15, true));
    cxGrid1->header()->setStretchLastSection(false);
    cxGrid1->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    cxGrid1->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    cxGrid1->setMinimumWidth(300);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(12);
    // The list takes what the keys and fields leave: the keys' captions are
    // longer in some languages.
    middle->addLayout(left, 3);
    middle->addWidget(cxGrid1, 1);

    BitBtn1 = button("BitBtn1", QStringLiteral("Ok"), this, {400, 56});
    BitBtn2 = button("BitBtn2", QStringLiteral("Cancel"), this, {180, 56});
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(BitBtn1, 1);
    bottom->addSpacing(20);
    bottom->addWidget(BitBtn2);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(12, 10, 12, 10);
    root->setSpacing(8);
    root->addLayout(middle, 1);
    root->addLayout(bottom);

    connect(TelBtn, &QPushButton::clicked, this, &Tf_telep::TelClick);
    connect(RzBitBtn1, &QPushButton::clicked, this, &Tf_telep::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &Tf_telep::RzBitBtn2Click);
    connect(RzBitBtn5, &QPushButton::clicked, this, &Tf_telep::RzBitBtn5Click);
    connect(RzBitBtn6, &QPushButton::clicked, this, &Tf_telep::RzBitBtn6Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Tf_telep::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    ui::setEscapeButton(BitBtn2);
    // The keyboard is built on first use and then reused; Hide only hides it.
    connect(KeyboardBtn, &QPushButton::clicked, this, [this] {
        if (!keyboard) {
            keyboard = new TouchKeyboard(this);
            QFont f(QStringLiteral("Tahoma"));
            f.setPointSize(12);
            keyboard->setFont(f);
        }
        keyboard->popUp();
    });
    connect(HideBtn, &QPushButton::clicked, this, [this] {
        if (keyboard) keyboard->hide();
    });
    // All four fields are filtered for Enter; Edit1 is also watched for losing focus.
    for (QLineEdit* e : {Edit1, Edit3, Edit2, Edit4}) e->installEventFilter(this);
    setTabOrder(Edit1, Edit3);
    setTabOrder(Edit3, Edit2);
    setTabOrder(Edit2, Edit4);
    setTabOrder(Edit4, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
}

bool Tf_telep::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Enter is swallowed in every filtered field. In the telephone field it looks up the
        // contact; in the others it moves on in the order name, address, card, Ok.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == Edit1)
                Edit1KeyPress();
            else if (watched == Edit3)
                Edit2->setFocus();
            else if (watched == Edit2)
                Edit4->setFocus();
            else if (watched == Edit4)
                BitBtn1->setFocus();
            return true;
        }
    }
    // Leaving a non-empty telephone field looks the contact up by telephone alone. The visibility
    // test skips this while the dialog is not shown.
    if (watched == Edit1 && e->type() == QEvent::FocusOut && !Edit1->text().isEmpty() && isVisible())
        Edit1Exit();
    return QDialog::eventFilter(watched, e);
}

void Tf_telep::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

// Each show starts afresh by dropping the previous contact, card and telephone. With no opening
// telephone, showPoints and loadHistory clear their views; otherwise the telephone is looked up as
// if typed and Enter pressed.
void Tf_telep::FormShow() {
    Query1.reset();
    myCARD.clear();
    Edit1->clear();
    Edit1->setFocus();
    const QString phone = sale::openingPhone(posmodule, book);
    if (phone.isEmpty()) {
        showPoints();
        loadHistory();
        return;
    }
    Edit1->setText(phone);
    Edit1KeyPress();
}

// Takes its strings by value, so callers can pass Query1's own phone and card even though Query1
// is reset first. On failure the message is shown, Query1 stays empty, and the points and history
// are cleared.
void Tf_telep::reopen(QString phone, QString card) {
    Query1.reset();
    try {
        Query1 = book.find(phone, card);
    } catch (const std::exception& e) {
        qWarning() << "contact look-up:" << e.what();
        ui::show(Outcome::failed(sale::kServerNotConnected, e));
    }
    showPoints();
    loadHistory();
}

void Tf_telep::fillFields(bool fullAddressFirst) {
    // With no contact, the fields are filled from a default-constructed Contact.
    const sale::Contact none;
    const sale::Contact& c = Query1 ? *Query1 : none;
    Edit2->setText(c.address(fullAddressFirst));
    Edit4->setText(c.card);
    Edit3->setText(c.name);
}

void Tf_telep::showPoints() {
    if (!Query1) {
        pointsLabel->clear();
        amountLabel->clear();
        return;
    }
    const auto whole = [](Money v) { return v.format(QStringLiteral("0")); };
    // The points in and out show in the warning colour, followed by the balance after three
    // spaces. Each value is formatted with no decimals.
    pointsLabel->setText(QStringLiteral("<span style='color:%4'>%1 - %2</span>&nbsp;&nbsp;&nbsp;%3")
                             .arg(whole(Query1->pointIn), whole(Query1->pointOut), whole(Query1->balance()),
                                  ui::theme::kWarning.name()));
    try {
        // The cash value is the balance times the POINTOUTAMOUNT setting, so a balance of 100 at
        // 0.05 gives 5. A failure to read the setting clears the label.
        amountLabel->setText(
            whole(Query1->balance() * posmodule.settingMoney(QStringLiteral("POINTOUTAMOUNT"))));
    } catch (const std::exception& e) {
        qWarning() << "points amount:" << e.what();
        amountLabel->clear();
    }
}

void Tf_telep::loadHistory() {
    cxGrid1->clear();
    if (!Query1) return;
    if (book.store() == sale::ContactStore::BackOffice &&
        posmodule.setting(QStringLiteral("TRSERVER")) == QLatin1String("False"))
        return;
    try {
        QTreeWidgetItem* group = nullptr;
        QDate day;
        for (const sale::HistoryLine& h : sale::purchaseHistory(posmodule, Query1->id)) {
            // A new date heading starts whenever the day differs from the previous line's. Lines
            // on days A, A, B give two groups, and a day that returns after another day gets a
            // second heading.
            if (!group || h.day != day) {
                day = h.day;
                group = new QTreeWidgetItem(
                    cxGrid1, {QStringLiteral("Date : ") + day.toString(QStringLiteral("dd/MM/yyyy"))});
                group->setFirstColumnSpanned(true);
                QFont bold = group->font(0);
                bold.setBold(true);
                group->setFont(0, bold);
                group->setExpanded(true);
            }
            new QTreeWidgetItem(group, {h.description, h.qty.format(QStringLiteral("#,0.###"))});
        }
        cxGrid1->expandAll();
    } catch (const std::exception& e) {
        qWarning() << "purchase history:" << e.what();
    }
}

void Tf_telep::KeyClick() {
    // The key's caption is inserted at the cursor, replacing any selection, and focus returns to
    // the telephone field.
    if (auto* b = qobject_cast<QPushButton*>(sender())) Edit1->insert(b->text());
    Edit1->setFocus();
}

void Tf_telep::ClearClick() {
    Edit1->clear();
    Edit1->setFocus();
}

void Tf_telep::TelClick() {
    Dataset& tel = *posmodule.MYTEL;
    // Does nothing while MYTEL has no row. Without a TEL field, the look-up runs on the text
    // already in Edit1.
    if (!tel.isActive() || tel.isEmpty()) return;
    if (const Field* f = tel.findField(QStringLiteral("TEL"))) Edit1->setText(f->asString().trimmed());
    Edit1KeyPress();
}

void Tf_telep::Edit1KeyPress() {
    // myCARD is empty after FormShow, kNoCard after Edit1Exit, and the card after a point-card
    // search, so the same telephone can be read with or without a card.
    reopen(Edit1->text().trimmed(), myCARD);
    fillFields(true);
    if (Query1)
        BitBtn1->setFocus();
    else
        Edit3->setFocus();
}

void Tf_telep::Edit1Exit() {
    // The card stays kNoCard for later Enter presses until a point-card search or a save sets it.
    myCARD = kNoCard;
    reopen(Edit1->text().trimmed(), myCARD);
    fillFields(false);
    if (!Query1) {
        lqty->setText(sale::kTelNotFound);
        lqty->show();
        lqty->setBlinking(true);
        // When nothing is found and Ok has focus, focus moves to the name so a new contact can be
        // typed.
        if (!Edit3->hasFocus() && BitBtn1->hasFocus()) Edit3->setFocus();
    } else {
        lqty->setBlinking(false);
        lqty->clear();
        lqty->hide();
    }
}

void Tf_telep::RzBitBtn1Click() {
    ui::Question q;
    q.kind = QStringLiteral("barcode2");
    q.caption = QStringLiteral("Enter Point Card");
    const ui::Answer a = ui::dialogs().ask(q);
    if (!a.accepted) return;
    const QString card = a.text.trimmed();
    try {
        // An unknown card ends the search silently and leaves the fields as they were.
        const std::optional<sale::Contact> found = book.findByCard(card);
        if (!found) return;
        Edit1->setText(found->phone);
        Edit3->setText(found->name);
        Edit2->setText(found->fullAddress);
        Edit4->setText(found->card);
        myCARD = card;
        // The contact is read again by card alone, with kNoPhone, so the points and history come
        // from the card's contact.
        Query1 = book.find(kNoPhone, card);
        showPoints();
        loadHistory();
    } catch (const std::exception& e) {
        qWarning() << "point card:" << e.what();
        ui::show(Outcome::failed(sale::kServerNotConnected, e));
    }
}

void Tf_telep::RzBitBtn2Click() {
    QList<sale::Contact> all;
    try {
        // Loads every contact before the search opens; a failure reports that the server is not
        // connected.
        all = book.byName();
    } catch (const std::exception& e) {
        ui::show(Outcome::failed(sale::kServerNotConnected, e));
        return;
    }
    const std::optional<sale::Contact> chosen = searchByName(all, this);
    if (!chosen) return;
    Edit1->setText(chosen->phone);
    Edit3->setText(chosen->name);
    Edit2->setText(chosen->fullAddress);
    Edit4->setText(chosen->card);
    // Edit1Exit reads the chosen telephone again, so the fields end up holding the contact found
    // by that telephone.
    Edit1Exit();
    Edit3->setFocus();
}

void Tf_telep::RzBitBtn5Click() {
    // Points can be cashed only for a contact that was found.
    if (!Query1) return;
    ui::Question q;
    q.kind = QStringLiteral("myinput");
    q.text = sale::kEnterPointOut;
    const ui::Answer a = ui::dialogs().ask(q);
    if (!a.accepted) return;
    // The last argument tells cashOutPoints whether the book works on the back office.
    const Outcome o =
        sale::cashOutPoints(posmodule, *Query1, a.text, book.store() == sale::ContactStore::BackOffice);
    if (!o.message().isEmpty()) ui::show(o);
    // Read again by the telephone and card the contact was found by, so
    // that the balance shows what was cashed.
    reopen(Query1->phone, Query1->card);
}

void Tf_telep::RzBitBtn6Click() {
    ui::show(sale::refreshLocalContacts(posmodule));
}

void Tf_telep::BitBtn1Click() {
    // ContactEntry takes telephone, name, address and card, in that order, from Edit1, Edit3,
    // Edit2 and Edit4.
    const sale::ContactEntry typed{Edit1->text(), Edit3->text(), Edit2->text(), Edit4->text()};
    const sale::ContactBook::Saved saved = book.save(typed, Query1);
    // A refusal with no message ends silently and leaves the window open.
    if (saved.outcome.isRefused() && saved.outcome.message().isEmpty()) return;
    // A card returned by save is shown even when the save failed, before the failure message.
    if (!saved.card.isEmpty()) Edit4->setText(saved.card);
    if (!saved.outcome) {
        ui::show(saved.outcome);
        return;
    }
    // On success the saved contact and its card are kept for whoever reads the dialog after
    // accept.
    Query1 = saved.contact;
    myCARD = saved.card;
    accept();
}
