/*
 * Turns a typed code or a tapped item card into a line on the current bill. enterCode tries, in
 * this order, a scale label, an external company's code, an extra barcode and the item itself. A
 * short number that matches nothing becomes the pending quantity for the next line. addCardLine
 * adds a line from the card query's current row and may follow it with an add-on line. Prices are
 * built step by step from level rules, pack barcodes, extra barcodes, special prices, scale values
 * and the pending quantity. EntryOptions presets choose which of these steps a screen takes. A
 * line that has been begun and then fails or is refused is rolled back, and TouchSession callbacks
 * refresh totals and the pending label.
 */
#include "sale/itementry.h"

#include <QDebug>
#include <QVariant>
#include <algorithm>

#include "data/dataset.h"
#include "data/p_posmodule.h"
#include "data/users.h"
#include "platform/dialogs.h"
#include "sale/bill.h"
#include "sale/sounds.h"
#include "sale/touchsession.h"
#include "ui/pickers.h"

using db::Value;

namespace sale {

namespace {

const Money kOne = Money::fromInt(1);

// A category number kept as text; nothing when it is not a whole number.
std::optional<int> categoryNumber(const QString& category) {
    bool ok = false;
    // Surrounding spaces are ignored, so " 12 " gives 12. "A1" or an empty text gives nothing.
    const int n = category.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// YESNO of a touch cash line: "YES" for points class 2 (its quantity earns
// points), "ALL" otherwise.
QString pointsYesNo(const StockItem& item) {
    // A VOLUME of 2.4 rounds to 2 and gives "YES".
    return item.volume.roundToInt() == 2 ? QStringLiteral("YES") : QStringLiteral("ALL");
}

// The extra barcode's price for the line: "SP" takes PRICE2, otherwise the
// column of the price level ("price1" .. "price3") with its fall-back.
Money barcodeTablePrice(const Dataset& bars, bool special, int level, EntryOptions::BarcodePrice rule) {
    // Level 2, for example, names PRICE2.
    const QString column = QStringLiteral("PRICE%1").arg(level);
    switch (rule) {
        case EntryOptions::BarcodePrice::LevelBox:
            return bars.fieldByName(column).asMoney();  // a missing column is an error
        case EntryOptions::BarcodePrice::CashInvoice:
            if (special) return moneyOf(bars, QStringLiteral("PRICE2"));
            // Level 0, or a level with no matching column, falls back to PRICE1 here. In the Touch
            // rule below it falls back to PRICE instead.
            return bars.findField(column) && level > 0 ? moneyOf(bars, column)
                                                       : moneyOf(bars, QStringLiteral("PRICE1"));
        case EntryOptions::BarcodePrice::Touch:
            break;
    }
    if (special) return moneyOf(bars, QStringLiteral("PRICE2"));
    return bars.findField(column) && level > 0 ? moneyOf(bars, column)
                                               : moneyOf(bars, QStringLiteral("PRICE"));
}

// The level price with the level box's fall-back: a price of 0 gives POSPRICE1.
Money levelPriceOrPos(const StockItem& item, LevelRule rule, int level) {
    // The Box rule gives nothing for levels above 3. That nothing counts as 0 and also falls back
    // to POSPRICE1.
    const Money p = levelPrice(item, rule, level).value_or(Money());
    return p.isZero() ? item.posprice1 : p;
}

// What every line of an item takes from it, before its price and quantity.
LineDraft itemDraft(const StockItem& item, bool pointsClass) {
    LineDraft d;
    d.item = item.item;
    d.description = item.descr1;
    d.station = item.myprn;
    d.discount = item.salesdisc;
    d.vat = item.vat;
    d.stockQty = item.qty;
    d.costUs = item.costus;
    d.costLc = item.costlc;
    // enterCode sets this back to false for its own lines. Card lines and add-on lines keep true.
    d.zeroFraction = true;
    d.pointsClass = pointsClass ? pointsYesNo(item) : item.yesno;
    // With points class, YESNO comes from VOLUME and DEBITUS carries the volume. Otherwise the
    // item's own YESNO is used and DEBITUS stays as LineDraft leaves it.
    if (pointsClass) d.debitUs = item.volume;
    return d;
}

void reopenItemInfo(Tposmodule& m) {
    try {
        // The query is closed and pointed at the local itinfo.db each time, so it re-reads the
        // panel for whatever item is current.
        m.qitinfo->close();
        m.qitinfo->setConnection(&m.local(QStringLiteral("itinfo.db")));
        m.qitinfo->open();
    } catch (const std::exception& e) {
        // Only the item's information panel misses it: the line stands.
        qWarning() << "item information:" << e.what();
    }
}

// Opens `query` for `code` in its parameter; true when it found a row.
bool lookUp(Dataset& query, const QString& param, const QString& code) {
    // The close comes before setParam, so the open uses the new code. Each call moves the shared
    // query off whatever row it was on.
    query.close();
    query.setParam(param, code);
    query.open();
    return !query.isEmpty();
}

// The one add-on line a card tap may add: the add-on chooser on the item's
// add-ons, then a line of the chosen add-on at price 0.
void addOnLine(TouchSession& s, const QString& item) {
    Tposmodule& m = s.m;
    Dataset& formula = *m.formula;
    try {
        formula.close();
        formula.setConnection(&m.local(QStringLiteral("formula.db")));
        formula.setParam(QStringLiteral("myitem"), item);
        formula.open();
        if (!formula.isEmpty()) {
            ui::Question q;
            q.kind = QStringLiteral("formula");
            q.caption = QStringLiteral("Formula");
            // The answer's index picks a formula row. An index outside the rows leaves the query
            // on its current row.
            const ui::Answer a = ui::dialogs().ask(q);
            if (a.accepted && formula.isActive() && !formula.isEmpty()) {
                // The index is 0-based and recNo is 1-based, so index 0 selects record 1.
                if (a.index >= 0 && a.index < formula.recordCount()) formula.setRecNo(a.index + 1);
                // This moves m.stock onto the add-on item, so the stock query no longer stands on
                // the tapped card's item.
                if (lookUp(*m.stock, QStringLiteral("myitem"), textOf(formula, QStringLiteral("ITEM")))) {
                    const StockItem addOn = StockItem::read(*m.stock);
                    LineDraft draft = itemDraft(addOn, false);
                    draft.barcode = addOn.item;
                    draft.pointsClass = addOn.yesno;
                    BillLine line = appendLine(m, draft);
                    line.setQty(kOne);
                    line.setPrice(Money());
                    line.post();
                }
            }
        }
    } catch (const std::exception& e) {
        // Only the add-on line is rolled back. The card line was already posted before this runs.
        rollBack(*m.items);
        ui::show(Outcome::failed(QStringLiteral("The add-on could not be added to the bill."), e));
    }
    // Runs on success, on failure and when there are no add-ons, so the formula query is never
    // left open.
    closeQuietly(formula);
}

}  // namespace

// ---------------------------------------------------------------------------
// Rules

StockItem StockItem::read(const Dataset& d) {
    StockItem it;
    it.item = textOf(d, QStringLiteral("ITEM"));
    it.descr1 = textOf(d, QStringLiteral("DESCR1"));
    it.category = textOf(d, QStringLiteral("CATEGORY"));
    it.myprn = textOf(d, QStringLiteral("MYPRN"));
    it.sunit = textOf(d, QStringLiteral("SUNIT"));
    it.yesno = textOf(d, QStringLiteral("YESNO"));
    it.vat = moneyOf(d, QStringLiteral("VAT"));
    it.volume = moneyOf(d, QStringLiteral("VOLUME"));
    it.qty = moneyOf(d, QStringLiteral("QTY"));
    it.costus = moneyOf(d, QStringLiteral("COSTUS"));
    it.costlc = moneyOf(d, QStringLiteral("COSTLC"));
    it.salesdisc = moneyOf(d, QStringLiteral("SALESDISC"));
    it.disc2 = moneyOf(d, QStringLiteral("DISC2"));
    it.posprice1 = moneyOf(d, QStringLiteral("POSPRICE1"));
    it.pricec = moneyOf(d, QStringLiteral("PRICEC"));
    it.pricee = moneyOf(d, QStringLiteral("PRICEE"));
    it.pricef = moneyOf(d, QStringLiteral("PRICEF"));
    it.maxdisc = moneyOf(d, QStringLiteral("MAXDISC"));
    // SALESCURRID is rounded to a whole number. cashSpecialPrice treats 2 as the second currency.
    it.salesCurrency = moneyOf(d, QStringLiteral("SALESCURRID")).roundToInt();
    // Slots 0 to 3 hold BARCODE1 to BARCODE4 with their matching PACKn and PRICEn.
    for (int n = 0; n < 4; ++n) {
        it.barcode[n] = textOf(d, QStringLiteral("BARCODE%1").arg(n + 1));
        it.pack[n] = moneyOf(d, QStringLiteral("PACK%1").arg(n + 1));
        it.price[n] = moneyOf(d, QStringLiteral("PRICE%1").arg(n + 1));
    }
    return it;
}

std::optional<Money> levelPrice(const StockItem& item, LevelRule rule, int level) {
    // Under Code, level 2 is PRICEC, level 3 is PRICEE and any other level is POSPRICE1, even when
    // that price is 0. Card differs only at level 5, and TableCard has only level 5 as a special
    // level. Box alone gives nothing outside levels 1 to 3, leaving the fall-back to
    // levelPriceOrPos.
    switch (rule) {
        case LevelRule::Code:
            if (level == 2) return item.pricec;
            if (level == 3) return item.pricee;
            return item.posprice1;
        case LevelRule::Card:
            if (level == 2) return item.pricec;
            if (level == 5) return item.pricee.isZero() ? item.posprice1 : item.pricee;
            return item.posprice1;
        case LevelRule::TableCard:
            return level == 5 && !item.pricee.isZero() ? item.pricee : item.posprice1;
        case LevelRule::Box:
            if (level == 1) return item.posprice1;
            if (level == 2) return item.pricec;
            if (level == 3) return item.pricee;
            return std::nullopt;
    }
    return std::nullopt;
}

Money specialPrice(const StockItem& item, Money pack, Money price) {
    // A pack other than 1 uses PRICEF and a single unit uses PRICEE, each falling back to `price`
    // when zero. For example, pack 6 with PRICEF 0 keeps the price already on the line.
    if (pack != kOne) return item.pricef.isZero() ? price : item.pricef;
    return item.pricee.isZero() ? price : item.pricee;
}

std::optional<Money> cashSpecialPrice(const StockItem& item, Money pack, Money rate) {
    std::optional<Money> special;
    // For a pack, a special price needs both PRICEF and PRICEE to be non-zero, and then uses
    // PRICEF.
    if (pack != kOne) {
        if (!item.pricef.isZero() && !item.pricee.isZero()) special = item.pricef;
    } else if (!item.pricee.isZero()) {
        special = item.pricee;
    }
    // An item sold in currency 2 is converted at the bill's second rate. For example, PRICEE 5 at
    // rate 1500 gives 7500. Nothing returned means the line keeps its price.
    if (special && item.salesCurrency == 2) *special = *special * rate;
    return special;
}

ScaleSettings scaleSettings(const Tposmodule& m) {
    ScaleSettings s;
    // A prefix shorter than two characters gives "27".
    s.prefix = m.ScaleBarcodePrefix.size() < 2 ? QStringLiteral("27") : m.ScaleBarcodePrefix;
    s.codeLength = m.settingInt(QStringLiteral("MIZANENO"));
    s.checkDigit = m.setting(QStringLiteral("MIZANEDIGIT")) == QLatin1String("YES");
    s.fractionPrice = m.setting(QStringLiteral("FRACTIONPRICE")) == QLatin1String("YES");
    s.myMizane = m.settingInt(QStringLiteral("MYMIZANE"));
    return s;
}

std::optional<ScaleLabel> readScaleLabel(const QString& text, const ScaleSettings& s,
                                         ScaleRecognition recognition, bool weightInKilograms) {
    // The Prefix mode compares only the first two characters. The fixed mode accepts "270…" or
    // "26…".
    const bool label = recognition == ScaleRecognition::Prefix
                           ? text.size() >= 2 && text.left(2) == s.prefix.left(2)
                           : text.startsWith(QLatin1String("270")) || text.startsWith(QLatin1String("26"));
    if (!label) return std::nullopt;
    // Example: "2712345001250" with a code length of 7 and a check digit splits into code
    // "2712345" and value "001250", and the chop leaves "00125". fractionPrice makes that 1.25,
    // and a kilogram reading with MYMIZANE 1 makes 0.00125. A negative length counts as 0.
    const int n = std::max(0, s.codeLength);
    ScaleLabel l;
    l.code = text.left(n);
    QString value = text.mid(n);
    if (s.checkDigit) value.chop(1);
    // A value that is no number leaves the label unreadable.
    if (std::optional<Money> w = Money::tryParse(value)) {
        if (s.fractionPrice) *w = *w / Money::fromInt(100);
        if (s.myMizane == 1 && weightInKilograms) *w = *w / Money::fromInt(1000);
        l.value = w;
    }
    // A label is returned even when its value is not a number. enterCode treats the empty value as
    // unreadable.
    return l;
}

std::optional<Money> scaleQuantity(Money value, int myMizane, const QString& sunit, Money price,
                                   bool byMyMizane) {
    // With MYMIZANE 1, the value is already a quantity. It is multiplied by 1000 when SUNIT is
    // "1".
    if (byMyMizane && myMizane == 1)
        return sunit == QLatin1String("1") ? value * Money::fromInt(1000) : value;
    if (price.isZero()) return std::nullopt;
    // Otherwise the value is an amount, so a label of 7.50 on a price of 2.50 gives a quantity of
    // 3. A price of 0 gives nothing, and the quantity stays as it was.
    return value / price;
}

std::optional<Money> readPendingQuantity(const QString& text, std::optional<Money> limit) {
    std::optional<Money> v = Money::tryParse(text);
    // A parsed value above the limit becomes 1, so with a limit of 999, "1500" gives 1. Text that
    // is not a number gives nothing.
    if (v && limit && *v > *limit) v = kOne;
    return v;
}

Money applyPendingQuantity(Money qty, Money pending, std::optional<Money> limit) {
    // A pending quantity above the limit multiplies by 1. Without a limit, it always multiplies.
    const Money factor = limit && pending > *limit ? kOne : pending;
    return qty * factor;
}

EntryOptions EntryOptions::itemMenu() {
    EntryOptions o;
    o.scale = ScaleRecognition::Fixed270or26;
    o.scaleWeightInKilograms = false;
    o.scaleQtyByMyMizane = false;
    o.unreadableScaleRunsTotals = false;
    o.externalCompanyRunsTotals = false;
    o.notFoundLongerThan = 5;
    o.pendingLimit.reset();
    o.sounds = false;
    o.pointsClass = false;
    o.zeroPriceFallsBack = false;
    o.pickerHidesBlankPacks = false;
    o.addOns = AddOns::Never;
    o.cardSound = false;
    o.users = Users::PosTable;
    return o;
}

EntryOptions EntryOptions::multiPrice() {
    // Starts from itemMenu's settings and changes only the users, the minus right and the price
    // rules.
    EntryOptions o = itemMenu();
    o.users = Users::LocalFile;
    o.minusRight = QStringLiteral("posdelete");
    o.barcodePrice = BarcodePrice::LevelBox;
    o.codeLevel = LevelRule::Box;
    o.cardLevel = LevelRule::Box;
    o.cardSpecialPrice = false;
    return o;
}

EntryOptions EntryOptions::cashInvoice() {
    // Starts from EntryOptions' defaults, not from itemMenu.
    EntryOptions o;
    o.minusNeedsConfirmedBox = true;
    o.contactRequired = true;
    o.unreadableScaleRunsTotals = false;
    o.barcodePrice = BarcodePrice::CashInvoice;
    o.pendingLimit = Money::fromInt(999);
    o.pendingLimitWhenSet = false;
    o.unitPendingWithCcd2 = true;
    o.foundSound = false;
    o.pointsClass = false;
    o.cashLineColumns = true;
    o.specialPriceEveryItem = true;
    o.capAtMaxDisc = true;
    o.refuseZeroPriceAndCost = true;
    o.dashRaisesQuantity = true;
    o.costWarning = true;
    o.totalsOnlyAfterLine = true;
    o.blankIsEmpty = true;
    o.addOns = AddOns::Never;
    return o;
}

EntryOptions EntryOptions::tableBill() {
    EntryOptions o;
    o.messages = false;
    o.cardLevel = LevelRule::TableCard;
    o.cardSpecialPrice = false;
    o.addOns = AddOns::Always;
    o.cardRefusedWhenPaid = true;
    o.cardAddsToItemLine = true;
    o.cardItemYesNo = true;
    return o;
}

// ---------------------------------------------------------------------------
// The entry

bool minusQuantityAllowed(TouchSession& s, const QString& text) {
    // The check applies only when MINUSQTY is "YES" and the text is longer than a single "-". A
    // lone "-" is the dash command.
    if (s.m.setting(QStringLiteral("MINUSQTY")) != QLatin1String("YES")) return true;
    if (text.size() <= 1 || !text.startsWith(u'-')) return true;
    const std::optional<QString> typed =
        ui::dialogs().password(QStringLiteral("Enter Password:"), QStringLiteral("..."));
    // A cancelled box refuses only when minusNeedsConfirmedBox is set. Otherwise the right is
    // checked with an empty password.
    if (!typed && s.entry.minusNeedsConfirmedBox) return false;
    try {
        Dataset& users = s.screenUsers();
        return users::checkRight(users, typed.value_or(QString()), s.entry.minusRight);
    } catch (const std::exception& e) {
        ui::show(Outcome::failed(QStringLiteral("The password could not be checked."), e));
        return false;
    }
}

// The checks run in this order: a required contact, the minus password, Enter alone as payment,
// then the bill's existence. Only after them is any lookup done.
EntryResult enterCode(TouchSession& s, const QString& typed) {
    Tposmodule& m = s.m;
    const EntryOptions& o = s.entry;
    EntryResult r;
    QString code = typed;

    // A bill that must name its customer first takes nothing, not even the
    // way to payment.
    if (o.contactRequired && m.setting(QStringLiteral("VORNIX")) == QLatin1String("True") &&
        Bill(*m.CURRFAC).contact() == 0) {
        ui::dialogs().message(kEnterTheContact);
        r.outcome = EntryOutcome::Refused;
        r.clearField = true;
        return r;
    }
    // A minus quantity needs a password when the settings say so.
    if (!minusQuantityAllowed(s, code)) {
        r.outcome = EntryOutcome::Refused;
        r.clearField = true;
        return r;
    }
    // Enter alone: payment.
    if (code.isEmpty() || (o.blankIsEmpty && code.trimmed().isEmpty())) {
        if (s.onEmptyEnter) s.onEmptyEnter();
        r.outcome = EntryOutcome::Payment;
        return r;
    }
    // A till left without a bill of its own (another till holds the
    // numbering) rings nothing up until "New" gives it one.
    if (!s.bill().exists()) {
        ui::show(Outcome::refused(kNoBill));
        r.outcome = EntryOutcome::Refused;
        return r;
    }

    // Messages and sounds are dropped silently when the screen's options turn them off.
    auto say = [&](const QString& text, int colour, bool blinking) {
        if (o.messages) s.say(text, colour, blinking);
    };
    auto sound = [&](const char* name) {
        if (o.sounds) s.play(QString::fromLatin1(name));
    };
    Dataset& line = *m.items;
    bool lineAdded = false;
    try {
        // The item query is opened again below, for whatever the code turns out to be.
        m.stock->close();

        // A scale label: the item code and a weight or a price.
        std::optional<Money> labelValue;
        const ScaleSettings scale = scaleSettings(m);
        if (const auto label = readScaleLabel(code, scale, o.scale, o.scaleWeightInKilograms)) {
            // An unreadable label returns before any lookup. clearField stays false, so the text
            // remains for the cashier.
            if (!label->value) {
                if (o.unreadableScaleRunsTotals) s.totals();
                r.outcome = EntryOutcome::ScaleUnreadable;
                return r;
            }
            labelValue = label->value;
            // From here on, the label's code is what gets looked up, and its value prices or
            // weighs the line later.
            code = label->code;
        }

        // An external company's code.
        // A code longer than the columns it is looked up in matches nothing;
        // it never reaches the database.
        const bool fits = code.size() <= kCodeWidth;
        Dataset& ext = *m.qextcomp;
        if (fits && lookUp(ext, QStringLiteral("mycode"), code)) {
            try {
                // A code of any other type is rung up at the label's value, or at 0 without a
                // label.
                Money price = labelValue.value_or(Money());
                if (textOf(ext, QStringLiteral("MYTYPE")) == QLatin1String("ITEM")) {
                    ui::Question q;
                    q.kind = QStringLiteral("mycompany");
                    const ui::Answer a = ui::dialogs().ask(q);
                    if (!a.accepted) {
                        // Cancelled: no line at all, rather than one at an amount
                        // nobody confirmed.
                        r.outcome = EntryOutcome::ExternalCancelled;
                        r.clearField = true;
                        return r;
                    }
                    // The price is the text of the amount typed in the dialog.
                    price = Money::parseOr(a.text);
                }
                Bill bill(*m.CURRFAC);
                LineDraft draft;
                draft.item = code;
                draft.barcode = code;
                draft.description = textOf(ext, QStringLiteral("COMPANY"));
                draft.contact = bill.contactValue();
                draft.account = bill.account();
                draft.externalCompany = true;
                BillLine line = appendLine(m, draft);
                line.setQty(kOne);
                line.setPrice(price);
                line.post();
                r.outcome = EntryOutcome::ExternalCompany;
                r.clearField = true;
            } catch (const std::exception& e) {
                // In this handler `line` is the items dataset again, because the BillLine of the
                // same name lived only inside the try block.
                rollBack(line);
                ui::show(Outcome::failed(QStringLiteral("The line could not be added to the bill."), e));
                r.outcome = EntryOutcome::Failed;
            }
            // Runs whether the line was added or failed.
            if (o.externalCompanyRunsTotals) s.totals();
            return r;
        }

        // An extra barcode with its own pack and price.
        bool barcodeHit = false;
        Money barcodePack, barcodePrice;
        Dataset& bars = *m.barcodes;
        if (fits && lookUp(bars, QStringLiteral("myitem"), code)) {
            // The code becomes the item's code, so the stock lookup below finds the item. The
            // bar's pack and price are applied after the other price steps.
            code = textOf(bars, QStringLiteral("ITEM"));
            barcodePack = moneyOf(bars, QStringLiteral("PACK"));
            barcodePrice = barcodeTablePrice(bars, s.specialPrice, s.level(), o.barcodePrice);
            barcodeHit = true;
        }

        // The item, by its code or one of its four barcodes.
        if (!fits || !lookUp(*m.stock, QStringLiteral("myitem"), code)) {
            // Nothing found.
            if (labelValue || barcodeHit || code.size() > o.notFoundLongerThan) {
                // A long code, or a scale label or extra barcode whose item is
                // missing: the cashier must hear it.
                if (!labelValue && !barcodeHit) s.PendingQuantity = Money();
                say(kItemNotExist, kRed, true);
                sound(sounds::kRingin);
                r.outcome = EntryOutcome::NotFound;
            } else if (auto q = readPendingQuantity(
                           code, o.pendingLimitWhenSet ? o.pendingLimit : std::optional<Money>())) {
                // With CCD "2", any pending quantity other than 1 or -1 becomes 1. For example,
                // "5" becomes 1 and "-1" stays -1.
                if (o.unitPendingWithCcd2 && m.setting(QStringLiteral("CCD")) == QLatin1String("2") &&
                    *q != kOne && *q != -kOne)
                    q = kOne;
                s.PendingQuantity = *q;
                r.outcome = EntryOutcome::PendingQuantity;
            } else {
                // A short code that is not a number changes nothing.
                r.outcome = EntryOutcome::Ignored;
            }
        } else {
            // Found: a line of the item.
            const StockItem item = StockItem::read(*m.stock);
            say(kItemExist, kGreen, false);
            if (o.foundSound) sound(sounds::kRecycle);
            Bill bill(*m.CURRFAC);
            // This branch is reached only when the item lookup for "-" returned a row.
            if (o.dashRaisesQuantity && code == QLatin1String("-")) {
                // "-" is one more of the line in hand, not a line of its own;
                // it passes the same checks as a new line.
                if (line.isActive() && !line.isEmpty()) {
                    BillLine current(line);
                    // The charge before the change lets acceptLine judge only the added unit.
                    const TouchSession::Charged before{current.total(), current.vatAmount()};
                    const QString own = current.item();
                    current.edit();
                    current.setQty(current.qty() + kOne);
                    if (s.acceptLine) {
                        StockItem ownItem;
                        ownItem.item = own;
                        // When the line's item is no longer listed, its quantity equals the
                        // line's, so the stock check cannot fail.
                        ownItem.qty = current.qty();  // an item no longer listed: no stock check
                        if (lookUp(*m.stock, QStringLiteral("myitem"), own))
                            ownItem = StockItem::read(*m.stock);
                        const QString refusal = s.acceptLine(ownItem, current, before);
                        if (!refusal.isEmpty()) {
                            rollBack(line);
                            ui::dialogs().message(refusal);
                            r.outcome = EntryOutcome::Refused;
                            s.pendingChanged();
                            r.clearField = true;
                            s.totals();
                            return r;
                        }
                    }
                    current.post();
                    // With no line in hand, the outcome is still Line, but nothing changes and
                    // totals are skipped.
                    lineAdded = true;
                }
                r.outcome = EntryOutcome::Line;
                s.pendingChanged();
                r.clearField = true;
                if (lineAdded) s.totals();
                return r;
            }
            if (o.refuseZeroPriceAndCost) {
                // A zero POSPRICE1 is refused unless CHECKQTY is "YES". A cost above POSPRICE1 is
                // refused only when MYCOST is 1.
                const QString refusal =
                    item.posprice1.isZero() && m.setting(QStringLiteral("CHECKQTY")) != QLatin1String("YES")
                        ? kPriceZeroOnStock
                    : item.costlc > item.posprice1 && m.settingInt(QStringLiteral("MYCOST")) == 1
                        ? kPriceLessThanCost
                        : QString();
                if (!refusal.isEmpty()) {
                    ui::dialogs().message(refusal);
                    r.outcome = EntryOutcome::Refused;
                    r.clearField = true;
                    return r;
                }
            }
            LineDraft draft = itemDraft(item, o.pointsClass);
            draft.zeroFraction = false;
            draft.barcode = code;
            draft.contact = bill.contactValue();
            draft.account = bill.account();
            // The points columns: with pointsClass, DEBITUS is the volume and the category is set
            // only when it is a number. cashLineColumns then sets DEBITUS to the volume, the
            // category to 0 when it is not a number, and YESNO to the item's own.
            if (!o.pointsClass) draft.debitUs.reset();
            if (o.pointsClass) draft.category = categoryNumber(item.category);
            if (o.cashLineColumns) {
                draft.debitUs = item.volume;
                draft.category = categoryNumber(item.category).value_or(0);
                draft.pointsClass = item.yesno;
            }
            // The bill's card discount comes first. Otherwise DISCOUNTTYPE 2 takes DISC2, and
            // failing both the item's SALESDISC stays.
            if (!bill.cardDiscount().isZero())
                draft.discount = bill.cardDiscount();
            else if (m.settingInt(QStringLiteral("DISCOUNTTYPE")) == 2)
                draft.discount = item.disc2;
            if (o.capAtMaxDisc && !item.maxdisc.isZero())
                draft.discount = std::min(draft.discount.value_or(item.salesdisc), item.maxdisc);
            BillLine line = appendLine(m, draft);
            line.setQty(kOne);

            // The price is built in steps, each able to override the last: the level price, then a
            // matching pack barcode, then the special price, then the zero fall-back, then the
            // extra barcode, then the scale label, and last the pending quantity.
            const int level = s.level();
            if (o.codeLevel == LevelRule::Box)
                line.setPrice(levelPriceOrPos(item, o.codeLevel, level));
            else if (const auto p = levelPrice(item, o.codeLevel, level))
                line.setPrice(*p);
            // Only the first of the four barcodes equal to the code sets the pack and its price.
            for (int n = 0; n < 4; ++n) {
                if (code != item.barcode[n]) continue;
                line.setQty(kOne);
                line.setPack(item.pack[n]);
                line.setPrice(item.price[n]);
                break;
            }
            if (o.specialPriceEveryItem && s.specialPrice) {
                if (const auto special = cashSpecialPrice(item, line.pack(), bill.secondRate()))
                    line.setPrice(*special);
            }
            if (o.zeroPriceFallsBack && line.price().isZero()) line.setPrice(item.posprice1);
            if (barcodeHit) {
                line.setQty(kOne);
                line.setPack(barcodePack);
                line.setPrice(barcodePrice);
                // An extra barcode with no price takes the level price under Box. Under the cash
                // rule it takes POSPRICE1 times the pack, so 2.00 × 6 gives 12.00. Otherwise it
                // takes POSPRICE1.
                if (line.price().isZero())
                    line.setPrice(o.codeLevel == LevelRule::Box ? levelPriceOrPos(item, o.codeLevel, level)
                                  : o.specialPriceEveryItem     ? item.posprice1 * barcodePack
                                                                : item.posprice1);
                if (s.specialPrice && !o.specialPriceEveryItem)
                    line.setPrice(specialPrice(item, line.pack(), line.price()));
            }
            // The label is read against the line's final price, so an amount label divides by the
            // price after every step above.
            if (labelValue) {
                const auto q = scaleQuantity(*labelValue, scale.myMizane, item.sunit, line.price(),
                                             o.scaleQtyByMyMizane);
                if (q) line.setQty(*q);
            }
            if (!s.PendingQuantity.isZero()) {
                // For example, a pending 3 on a quantity of 1 gives 3, and on a weighed 0.5 gives
                // 1.5. The pending quantity is used once and then cleared.
                line.setQty(applyPendingQuantity(line.qty(), s.PendingQuantity, o.pendingLimit));
                s.PendingQuantity = Money();
            }
            r.outcome = EntryOutcome::Line;
            if (s.acceptLine) {
                // An empty charge before tells acceptLine this is a new line.
                const QString refusal = s.acceptLine(item, line, {});
                if (!refusal.isEmpty()) {
                    // The line goes before it is saved: the bill stays as it was.
                    rollBack(*m.items);
                    ui::dialogs().message(refusal);
                    r.outcome = EntryOutcome::Refused;
                    s.pendingChanged();
                    r.clearField = true;
                    s.totals();
                    return r;
                }
            }
            lineAdded = true;
            // A zero-priced line is still kept. The cashier is warned, and r.zeroPrice tells the
            // caller.
            if (line.price().isZero()) {
                say(kPriceIsZero, kRed, true);
                sound(sounds::kRingin);
                r.zeroPrice = true;
            } else if (o.costWarning && m.settingInt(QStringLiteral("MYCOST")) == 1 &&
                       item.costlc > line.price()) {
                say(kPriceLessCostWarning, kRed, true);
                sound(sounds::kTada);
            }
        }
    } catch (const std::exception& e) {
        // The entry stops here, and a line it had begun goes: half a line
        // is never saved.
        rollBack(line);
        ui::show(Outcome::failed(QStringLiteral("The item could not be added to the bill."), e));
        r.outcome = EntryOutcome::Failed;
        // Totals run even after a failure, so the screen shows the bill as it stands after the
        // rollback.
        s.totals();
        return r;
    }

    // The pending-quantity label, the empty field, the item's information
    // and the totals (which post the new line).
    s.pendingChanged();
    r.clearField = true;
    // The item information is re-read after every entry that reaches here, including a not-found
    // code or a pending quantity.
    reopenItemInfo(m);
    // Unless totalsOnlyAfterLine is set, totals run after any entry. With it set, they run only
    // after an added line.
    if (!o.totalsOnlyAfterLine || lineAdded) s.totals();
    return r;
}

// ---------------------------------------------------------------------------
// Card taps

CardOutcome addCardLine(TouchSession& s, Dataset& cards) {
    Tposmodule& m = s.m;
    const EntryOptions& o = s.entry;
    if (!s.bill().exists()) {
        ui::show(Outcome::refused(kNoBill));
        return CardOutcome::Refused;
    }
    // A printed bill always refuses cards. A paid bill refuses them only when cardRefusedWhenPaid
    // is set.
    if (s.printed() || (o.cardRefusedWhenPaid && s.paid())) return CardOutcome::Refused;
    if (!cards.isActive() || cards.isEmpty()) return CardOutcome::Refused;
    const StockItem card = StockItem::read(cards);
    const int level = s.level();
    const bool special = o.cardSpecialPrice && s.specialPrice;
    Dataset& lines = *m.items;
    // With MYDEL 1, a tap on an item already on the bill adds one to that line instead of starting
    // a new one.
    const bool addToLine = o.cardAddsToItemLine && m.settingInt(QStringLiteral("MYDEL")) == 1;
    if (addToLine) {
        try {
            // A line still being edited is posted first, so locate moves from a saved row.
            if (lines.isEditing()) lines.post();
            if (lines.locate(QStringLiteral("ITEM"), card.item)) {
                BillLine line(lines);
                line.edit();
                line.setQty(line.qty() + kOne);
                line.post();
                s.totals();
                if (o.cardSound) s.play(QString::fromLatin1(sounds::kRecycle));
                return CardOutcome::Added;
            }
        } catch (const std::exception& e) {
            rollBack(lines);
            ui::show(Outcome::failed(QStringLiteral("The item could not be added to the bill."), e));
            return CardOutcome::Failed;
        }
    }
    try {
        // A line of the item at quantity 1, at the price of the level; "SP"
        // takes the special price.
        LineDraft draft = itemDraft(card, o.pointsClass && !o.cardItemYesNo);
        draft.barcode = card.item;
        draft.category = categoryNumber(card.category);
        BillLine line = appendLine(m, draft);
        if (o.cardLevel == LevelRule::Box)
            line.setPrice(levelPriceOrPos(card, o.cardLevel, level));
        else if (const auto p = levelPrice(card, o.cardLevel, level))
            line.setPrice(*p);
        // "SP" replaces the level price only when PRICEE is non-zero.
        if (special && !card.pricee.isZero()) line.setPrice(card.pricee);
        line.setQty(kOne);

        // The pack, when the item is sold in packs too.
        if (!card.barcode[0].isEmpty() && !addToLine) {
            ui::Question q;
            q.kind = QStringLiteral("selbar");
            q.caption = QStringLiteral("Select Barcode");
            q.extra.insert(QStringLiteral("dataset"), QVariant::fromValue<QObject*>(&cards));
            q.extra.insert(QStringLiteral("hideBlank"), o.pickerHidesBlankPacks);
            const int choice = ui::pickPack(q);
            line.setQty(kOne);
            // Choices 1 to 4 take that pack's size and price. Anything else, such as a dismissed
            // picker, gives pack 1 at the level price under Box, or POSPRICE1 otherwise.
            if (choice >= 1 && choice <= 4) {
                line.setPack(card.pack[choice - 1]);
                line.setPrice(card.price[choice - 1]);
            } else {
                line.setPack(kOne);
                line.setPrice(o.cardLevel == LevelRule::Box ? levelPriceOrPos(card, o.cardLevel, level)
                                                            : card.posprice1);
            }
            // The special price is applied again after the pack, so a pack other than 1 may switch
            // to PRICEF.
            if (special) line.setPrice(specialPrice(card, line.pack(), line.price()));
        }
        // The quantity once more, last: loose goods take their price from it.
        line.setQty(kOne);
        line.post();
    } catch (const std::exception& e) {
        rollBack(lines);
        ui::show(Outcome::failed(QStringLiteral("The item could not be added to the bill."), e));
        return CardOutcome::Failed;
    }

    // The add-on line.
    const bool addOns = o.addOns == EntryOptions::AddOns::Always ||
                        (o.addOns == EntryOptions::AddOns::WhenFaletOffOrMob3 &&
                         (m.setting(QStringLiteral("FALET")) == QLatin1String("False") ||
                          m.settingInt(QStringLiteral("MOB")) == 3));
    // The card line is already posted, so a failed add-on leaves it on the bill.
    if (addOns) addOnLine(s, card.item);

    // Totals run once after the card line and any add-on line.
    s.totals();
    if (o.cardSound) s.play(QString::fromLatin1(sounds::kRecycle));
    return CardOutcome::Added;
}

}  // namespace sale
