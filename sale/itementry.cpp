#include "sale/itementry.h"

#include <QDebug>
#include <QVariant>
#include <algorithm>

#include "data/dataset.h"
#include "data/p_posmodule.h"
#include "data/users.h"
#include "platform/dialogs.h"
#include "sale/sounds.h"
#include "sale/touchsession.h"
#include "ui/pickers.h"

using db::Value;

namespace sale {

namespace {

QString textAt(const Dataset& d, const QString& column) {
    const Field* f = d.findField(column);
    return f ? f->asString() : QString();
}

Money moneyAt(const Dataset& d, const QString& column) {
    const Field* f = d.findField(column);
    return f ? f->asMoney() : Money();
}

Field& F(Dataset& d, const char* name) {
    return d.fieldByName(QString::fromLatin1(name));
}

const Money kOne = Money::fromInt(1);

// A category number kept as text; nothing when it is not a whole number.
std::optional<int> categoryNumber(const QString& category) {
    bool ok = false;
    const int n = category.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// YESNO of a touch cash line: "YES" for points class 2 (its quantity earns
// points), "ALL" otherwise.
QString pointsYesNo(const StockItem& item) {
    return item.volume.roundToInt() == 2 ? QStringLiteral("YES") : QStringLiteral("ALL");
}

// The extra barcode's price for the line: "SP" takes PRICE2, otherwise the
// column of the price level ("price1" .. "price3") with its fall-back.
Money barcodeTablePrice(const Dataset& bars, bool special, int level, EntryOptions::BarcodePrice rule) {
    const QString column = QStringLiteral("PRICE%1").arg(level);
    switch (rule) {
        case EntryOptions::BarcodePrice::LevelBox:
            return bars.fieldByName(column).asMoney();  // a missing column is an error
        case EntryOptions::BarcodePrice::CashInvoice:
            if (special) return moneyAt(bars, QStringLiteral("PRICE2"));
            return bars.findField(column) && level > 0 ? moneyAt(bars, column)
                                                       : moneyAt(bars, QStringLiteral("PRICE1"));
        case EntryOptions::BarcodePrice::Touch:
            break;
    }
    if (special) return moneyAt(bars, QStringLiteral("PRICE2"));
    return bars.findField(column) && level > 0 ? moneyAt(bars, column)
                                               : moneyAt(bars, QStringLiteral("PRICE"));
}

// The level price with the level box's fall-back: a price of 0 gives POSPRICE1.
Money levelPriceOrPos(const StockItem& item, LevelRule rule, int level) {
    const Money p = levelPrice(item, rule, level).value_or(Money());
    return p.isZero() ? item.posprice1 : p;
}

void reopenItemInfo(Tposmodule& m) {
    try {
        m.qitinfo->close();
        m.qitinfo->setConnection(&m.local(QStringLiteral("itinfo.db")));
        m.qitinfo->open();
    } catch (const std::exception& e) {
        qDebug() << "item information:" << e.what();
    }
}

void openItem(Tposmodule& m, const QString& code) {
    Dataset& stock = *m.stock;
    stock.close();
    stock.setParam(QStringLiteral("myitem"), code);
    stock.open();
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
            const ui::Answer a = ui::dialogs().ask(q);
            if (a.accepted && formula.isActive() && !formula.isEmpty()) {
                if (a.index >= 0 && a.index < formula.recordCount()) formula.setRecNo(a.index + 1);
                openItem(m, textAt(formula, QStringLiteral("ITEM")));
                if (!m.stock->isEmpty()) {
                    const StockItem addOn = StockItem::read(*m.stock);
                    Dataset& line = *m.items;
                    line.append();
                    F(line, "ITEM").setValue(addOn.item);
                    copyDayHeader(m, line);
                    F(line, "DISCOUNT").setValue(addOn.salesdisc);
                    F(line, "VAT").setValue(addOn.vat);
                    F(line, "DESCR").setValue(addOn.descr1);
                    F(line, "STQTY").setValue(addOn.qty);
                    F(line, "MYPRN").setValue(addOn.myprn);
                    F(line, "PACK").setValue(kOne);
                    F(line, "QTY").setValue(kOne);
                    F(line, "FRAC").setValue(Money());
                    F(line, "PRICE").setValue(Money());
                    F(line, "COSTUS").setValue(addOn.costus);
                    F(line, "COSTLC").setValue(addOn.costlc);
                    F(line, "YESNO").setValue(addOn.yesno);
                    F(line, "BARCODE").setValue(addOn.item);
                    line.post();
                }
            }
        }
    } catch (const std::exception& e) {
        qDebug() << "add-on line:" << e.what();
        if (m.items->isEditing()) m.items->cancel();
    }
    try {
        formula.close();
    } catch (const std::exception&) {
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Rules

StockItem StockItem::read(const Dataset& d) {
    StockItem it;
    it.item = textAt(d, QStringLiteral("ITEM"));
    it.descr1 = textAt(d, QStringLiteral("DESCR1"));
    it.category = textAt(d, QStringLiteral("CATEGORY"));
    it.myprn = textAt(d, QStringLiteral("MYPRN"));
    it.sunit = textAt(d, QStringLiteral("SUNIT"));
    it.yesno = textAt(d, QStringLiteral("YESNO"));
    it.vat = moneyAt(d, QStringLiteral("VAT"));
    it.volume = moneyAt(d, QStringLiteral("VOLUME"));
    it.qty = moneyAt(d, QStringLiteral("QTY"));
    it.costus = moneyAt(d, QStringLiteral("COSTUS"));
    it.costlc = moneyAt(d, QStringLiteral("COSTLC"));
    it.salesdisc = moneyAt(d, QStringLiteral("SALESDISC"));
    it.disc2 = moneyAt(d, QStringLiteral("DISC2"));
    it.posprice1 = moneyAt(d, QStringLiteral("POSPRICE1"));
    it.pricec = moneyAt(d, QStringLiteral("PRICEC"));
    it.pricee = moneyAt(d, QStringLiteral("PRICEE"));
    it.pricef = moneyAt(d, QStringLiteral("PRICEF"));
    for (int n = 0; n < 4; ++n) {
        it.barcode[n] = textAt(d, QStringLiteral("BARCODE%1").arg(n + 1));
        it.pack[n] = moneyAt(d, QStringLiteral("PACK%1").arg(n + 1));
        it.price[n] = moneyAt(d, QStringLiteral("PRICE%1").arg(n + 1));
    }
    return it;
}

std::optional<Money> levelPrice(const StockItem& item, LevelRule rule, int level) {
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
    if (pack != kOne) return item.pricef.isZero() ? price : item.pricef;
    return item.pricee.isZero() ? price : item.pricee;
}

ScaleSettings scaleSettings(const Tposmodule& m) {
    ScaleSettings s;
    s.prefix = m.ScaleBarcodePrefix.size() < 2 ? QStringLiteral("27") : m.ScaleBarcodePrefix;
    s.codeLength = m.settingInt(QStringLiteral("MIZANENO"));
    s.checkDigit = m.setting(QStringLiteral("MIZANEDIGIT")) == QLatin1String("YES");
    s.fractionPrice = m.setting(QStringLiteral("FRACTIONPRICE")) == QLatin1String("YES");
    s.myMizane = m.settingInt(QStringLiteral("MYMIZANE"));
    return s;
}

std::optional<ScaleLabel> readScaleLabel(const QString& text, const ScaleSettings& s,
                                         ScaleRecognition recognition, bool weightInKilograms) {
    const bool label = recognition == ScaleRecognition::Prefix
                           ? text.size() >= 2 && text.left(2) == s.prefix.left(2)
                           : text.startsWith(QLatin1String("270")) || text.startsWith(QLatin1String("26"));
    if (!label) return std::nullopt;
    const int n = std::max(0, s.codeLength);
    ScaleLabel l;
    l.code = text.left(n);
    QString value = text.mid(n);
    if (s.checkDigit) value.chop(1);
    try {
        Money w = Money::parse(value);
        if (s.fractionPrice) w = w / Money::fromInt(100);
        if (s.myMizane == 1 && weightInKilograms) w = w / Money::fromInt(1000);
        l.value = w;
    } catch (const std::exception&) {
        // Not a number: the label is unreadable.
    }
    return l;
}

std::optional<Money> scaleQuantity(Money value, int myMizane, const QString& sunit, Money price,
                                   bool byMyMizane) {
    if (byMyMizane && myMizane == 1)
        return sunit == QLatin1String("1") ? value * Money::fromInt(1000) : value;
    if (price.isZero()) return std::nullopt;
    return value / price;
}

std::optional<Money> readPendingQuantity(const QString& text, std::optional<Money> limit) {
    Money v;
    try {
        v = Money::parse(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (limit && v > *limit) v = kOne;
    return v;
}

Money applyPendingQuantity(Money qty, Money pending, std::optional<Money> limit) {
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
    return o;
}

EntryOptions EntryOptions::multiPrice() {
    EntryOptions o = itemMenu();
    o.minusRight = QStringLiteral("posdelete");
    o.barcodePrice = BarcodePrice::LevelBox;
    o.codeLevel = LevelRule::Box;
    o.cardLevel = LevelRule::Box;
    o.cardSpecialPrice = false;
    return o;
}

EntryOptions EntryOptions::tableBill() {
    EntryOptions o;
    o.messages = false;
    o.cardLevel = LevelRule::TableCard;
    o.cardSpecialPrice = false;
    o.addOns = AddOns::Always;
    return o;
}

// ---------------------------------------------------------------------------
// The entry

void copyDayHeader(Tposmodule& m, Dataset& line) {
    Dataset& header = *m.invoice;
    if (!header.isActive()) header.open();
    for (const char* column : {"MID", "SITE", "FDATE", "SID", "CONTACT", "SALESMAN"}) {
        const QString name = QString::fromLatin1(column);
        // The day header calls its number ID; the line keeps it in MID.
        const QString from = name == QLatin1String("MID") ? QStringLiteral("ID") : name;
        if (const Field* f = header.findField(from)) line[name].setValue(f->value());
    }
}

bool minusQuantityAllowed(TouchSession& s, const QString& text) {
    if (s.m.setting(QStringLiteral("MINUSQTY")) != QLatin1String("YES")) return true;
    if (text.size() <= 1 || !text.startsWith(u'-')) return true;
    const std::optional<QString> typed =
        ui::dialogs().password(QStringLiteral("Enter Password:"), QStringLiteral("..."));
    if (!typed && s.entry.minusNeedsConfirmedBox) return false;
    try {
        Dataset& users = s.screenUsers();
        return users::checkRight(users, typed.value_or(QString()), s.entry.minusRight);
    } catch (const std::exception& e) {
        qWarning() << "minus quantity password:" << e.what();
        return false;
    }
}

EntryResult enterCode(TouchSession& s, const QString& typed) {
    Tposmodule& m = s.m;
    const EntryOptions& o = s.entry;
    EntryResult r;
    QString code = typed;

    // 1. A minus quantity needs a password when the settings say so.
    if (!minusQuantityAllowed(s, code)) {
        r.outcome = EntryOutcome::Refused;
        r.clearField = true;
        return r;
    }
    // 2. Enter alone: payment.
    if (code.isEmpty()) {
        if (s.onEmptyEnter) s.onEmptyEnter();
        r.outcome = EntryOutcome::Payment;
        return r;
    }

    auto say = [&](const QString& text, int colour, bool blinking) {
        if (o.messages) s.say(text, colour, blinking);
    };
    auto sound = [&](const char* name) {
        if (o.sounds) s.play(QString::fromLatin1(name));
    };
    Dataset& line = *m.items;
    try {
        // The item query is opened again below, for whatever the code turns out to be.
        m.stock->close();

        // 4. A scale label: the item code and a weight or a price.
        std::optional<Money> labelValue;
        const ScaleSettings scale = scaleSettings(m);
        if (const auto label = readScaleLabel(code, scale, o.scale, o.scaleWeightInKilograms)) {
            if (!label->value) {
                if (o.unreadableScaleRunsTotals) s.totals();
                r.outcome = EntryOutcome::ScaleUnreadable;
                return r;
            }
            labelValue = label->value;
            code = label->code;
        }

        // 5. An external company's code.
        Dataset& ext = *m.qextcomp;
        ext.close();
        ext.setParam(QStringLiteral("mycode"), code);
        ext.open();
        if (!ext.isEmpty()) {
            try {
                Money price = labelValue.value_or(Money());
                if (textAt(ext, QStringLiteral("MYTYPE")) == QLatin1String("ITEM")) {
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
                    price = Money::parseOr(a.text);
                }
                const QString company = textAt(ext, QStringLiteral("COMPANY"));
                Dataset& bill = *m.CURRFAC;
                line.append();
                copyDayHeader(m, line);
                F(line, "VAT").setValue(Money());
                F(line, "CONTACT").setValue(bill[QStringLiteral("CONTACT")].value());
                F(line, "SID").setValue(bill[QStringLiteral("SID")].value());
                F(line, "DESCR").setValue(company);
                F(line, "STQTY").setValue(Money());
                F(line, "ITEM").setValue(code);
                F(line, "PACK").setValue(kOne);
                F(line, "EXTYESNO").setValue(1);
                F(line, "BARCODE").setValue(code);
                F(line, "QTY").setValue(kOne);
                F(line, "PRICE").setValue(price);
                line.post();
                r.outcome = EntryOutcome::ExternalCompany;
                r.clearField = true;
            } catch (const std::exception& e) {
                qDebug() << "external company line:" << e.what();
                r.outcome = EntryOutcome::Failed;
            }
            if (o.externalCompanyRunsTotals) s.totals();
            return r;
        }

        // 6. An extra barcode with its own pack and price.
        bool barcodeHit = false;
        Money barcodePack, barcodePrice;
        Dataset& bars = *m.barcodes;
        bars.close();
        bars.setParam(QStringLiteral("myitem"), code);
        bars.open();
        if (!bars.isEmpty()) {
            code = textAt(bars, QStringLiteral("ITEM"));
            barcodePack = moneyAt(bars, QStringLiteral("PACK"));
            barcodePrice = barcodeTablePrice(bars, s.specialPrice, s.level(), o.barcodePrice);
            barcodeHit = true;
        }

        // 7. The item, by its code or one of its four barcodes.
        openItem(m, code);

        if (m.stock->isEmpty()) {
            // 8. Nothing found.
            if (labelValue || barcodeHit || code.size() > o.notFoundLongerThan) {
                // A long code, or a scale label or extra barcode whose item is
                // missing: the cashier must hear it.
                if (!labelValue && !barcodeHit) s.PendingQuantity = Money();
                say(kItemNotExist, kRed, true);
                sound(sounds::kRingin);
                r.outcome = EntryOutcome::NotFound;
            } else if (const auto q = readPendingQuantity(code, o.pendingLimit)) {
                s.PendingQuantity = *q;
                r.outcome = EntryOutcome::PendingQuantity;
            } else {
                r.outcome = EntryOutcome::Ignored;
            }
        } else {
            // 9. Found: a line of the item.
            const StockItem item = StockItem::read(*m.stock);
            say(kItemExist, kGreen, false);
            sound(sounds::kRecycle);
            Dataset& bill = *m.CURRFAC;
            line.append();
            copyDayHeader(m, line);
            const Money billDiscount = bill[QStringLiteral("SDISC")].asMoney();
            if (!billDiscount.isZero())
                F(line, "DISCOUNT").setValue(billDiscount);
            else if (m.settingInt(QStringLiteral("DISCOUNTTYPE")) == 2)
                F(line, "DISCOUNT").setValue(item.disc2);
            else
                F(line, "DISCOUNT").setValue(item.salesdisc);
            F(line, "VAT").setValue(item.vat);
            if (o.pointsClass) {
                F(line, "DEBITUS").setValue(item.volume);
                if (const auto c = categoryNumber(item.category)) F(line, "CATREGORYID").setValue(*c);
            }
            F(line, "CONTACT").setValue(bill[QStringLiteral("CONTACT")].value());
            F(line, "SID").setValue(bill[QStringLiteral("SID")].value());
            F(line, "MYPRN").setValue(item.myprn);
            F(line, "DESCR").setValue(item.descr1);
            F(line, "STQTY").setValue(item.qty);
            F(line, "ITEM").setValue(item.item);
            F(line, "PACK").setValue(kOne);
            F(line, "COSTUS").setValue(item.costus);
            F(line, "COSTLC").setValue(item.costlc);
            F(line, "YESNO").setValue(o.pointsClass ? pointsYesNo(item) : item.yesno);
            F(line, "BARCODE").setValue(code);
            F(line, "QTY").setValue(kOne);

            Field& price = F(line, "PRICE");
            const int level = s.level();
            if (o.codeLevel == LevelRule::Box)
                price.setValue(levelPriceOrPos(item, o.codeLevel, level));
            else if (const auto p = levelPrice(item, o.codeLevel, level))
                price.setValue(*p);
            for (int n = 0; n < 4; ++n) {
                if (code != item.barcode[n]) continue;
                F(line, "QTY").setValue(kOne);
                F(line, "PACK").setValue(item.pack[n]);
                price.setValue(item.price[n]);
                break;
            }
            if (o.zeroPriceFallsBack && price.asMoney().isZero()) price.setValue(item.posprice1);
            if (barcodeHit) {
                F(line, "QTY").setValue(kOne);
                F(line, "PACK").setValue(barcodePack);
                price.setValue(barcodePrice);
                if (price.asMoney().isZero())
                    price.setValue(o.codeLevel == LevelRule::Box ? levelPriceOrPos(item, o.codeLevel, level)
                                                                 : item.posprice1);
                if (s.specialPrice)
                    price.setValue(specialPrice(item, F(line, "PACK").asMoney(), price.asMoney()));
            }
            F(line, "MYPRN").setValue(item.myprn);
            if (labelValue) {
                const auto q = scaleQuantity(*labelValue, scale.myMizane, item.sunit, price.asMoney(),
                                             o.scaleQtyByMyMizane);
                if (q) F(line, "QTY").setValue(*q);
            }
            if (!s.PendingQuantity.isZero()) {
                F(line, "QTY")
                    .setValue(
                        applyPendingQuantity(F(line, "QTY").asMoney(), s.PendingQuantity, o.pendingLimit));
                s.PendingQuantity = Money();
            }
            r.outcome = EntryOutcome::Line;
            if (price.asMoney().isZero()) {
                say(kPriceIsZero, kRed, true);
                sound(sounds::kRingin);
                r.zeroPrice = true;
            }
        }
    } catch (const std::exception& e) {
        // The entry stops here; a line already appended keeps what it got
        // and the totals post it.
        qWarning() << "item entry:" << e.what();
        r.outcome = EntryOutcome::Failed;
        s.totals();
        return r;
    }

    // The pending-quantity label, the empty field, the item's information
    // and the totals (which post the new line).
    s.pendingChanged();
    r.clearField = true;
    reopenItemInfo(m);
    s.totals();
    return r;
}

// ---------------------------------------------------------------------------
// Card taps

CardOutcome addCardLine(TouchSession& s, Dataset& cards) {
    Tposmodule& m = s.m;
    const EntryOptions& o = s.entry;
    if (s.printed()) return CardOutcome::Refused;
    if (!cards.isActive() || cards.isEmpty()) return CardOutcome::Refused;
    const StockItem card = StockItem::read(cards);
    const int level = s.level();
    const bool special = o.cardSpecialPrice && s.specialPrice;
    Dataset& line = *m.items;
    try {
        // A line of the item at quantity 1.
        line.append();
        copyDayHeader(m, line);
        F(line, "DISCOUNT").setValue(card.salesdisc);
        F(line, "VAT").setValue(card.vat);
        if (o.pointsClass) F(line, "DEBITUS").setValue(card.volume);
        F(line, "DESCR").setValue(card.descr1);
        F(line, "STQTY").setValue(card.qty);
        F(line, "MYPRN").setValue(card.myprn);
        F(line, "ITEM").setValue(card.item);
        if (const auto c = categoryNumber(card.category)) F(line, "CATREGORYID").setValue(*c);

        // 2. The price of the level; "SP" takes the special price.
        Field& price = F(line, "PRICE");
        F(line, "PACK").setValue(kOne);
        if (o.cardLevel == LevelRule::Box)
            price.setValue(levelPriceOrPos(card, o.cardLevel, level));
        else if (const auto p = levelPrice(card, o.cardLevel, level))
            price.setValue(*p);
        if (special && !card.pricee.isZero()) price.setValue(card.pricee);
        F(line, "QTY").setValue(kOne);

        // 3. The pack, when the item is sold in packs too.
        if (!card.barcode[0].isEmpty()) {
            try {
                ui::Question q;
                q.kind = QStringLiteral("selbar");
                q.caption = QStringLiteral("Select Barcode");
                q.extra.insert(QStringLiteral("dataset"), QVariant::fromValue<QObject*>(&cards));
                q.extra.insert(QStringLiteral("hideBlank"), o.pickerHidesBlankPacks);
                const int choice = ui::pickPack(q);
                F(line, "QTY").setValue(kOne);
                if (choice >= 1 && choice <= 4) {
                    F(line, "PACK").setValue(card.pack[choice - 1]);
                    price.setValue(card.price[choice - 1]);
                } else {
                    F(line, "PACK").setValue(kOne);
                    price.setValue(o.cardLevel == LevelRule::Box ? levelPriceOrPos(card, o.cardLevel, level)
                                                                 : card.posprice1);
                }
                if (special) price.setValue(specialPrice(card, F(line, "PACK").asMoney(), price.asMoney()));
            } catch (const std::exception& e) {
                qDebug() << "pack choice:" << e.what();
            }
        }

        F(line, "FRAC").setValue(Money());
        F(line, "COSTUS").setValue(card.costus);
        F(line, "COSTLC").setValue(card.costlc);
        F(line, "YESNO").setValue(o.pointsClass ? pointsYesNo(card) : card.yesno);
        F(line, "BARCODE").setValue(card.item);
        F(line, "QTY").setValue(kOne);
        line.post();
    } catch (const std::exception& e) {
        qWarning() << "card tap:" << e.what();
        try {
            if (line.isEditing()) line.cancel();
        } catch (const std::exception&) {
        }
        ui::dialogs().message(QString::fromStdString(e.what()), ui::Icon::Error);
        return CardOutcome::Failed;
    }

    // 5. The add-on line.
    const bool addOns = o.addOns == EntryOptions::AddOns::Always ||
                        (o.addOns == EntryOptions::AddOns::WhenFaletOffOrMob3 &&
                         (m.setting(QStringLiteral("FALET")) == QLatin1String("False") ||
                          m.settingInt(QStringLiteral("MOB")) == 3));
    if (addOns) addOnLine(s, card.item);

    s.totals();
    if (o.cardSound) s.play(QString::fromLatin1(sounds::kRecycle));
    return CardOutcome::Added;
}

}  // namespace sale
