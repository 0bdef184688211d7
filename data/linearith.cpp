#include "data/linearith.h"

#include <QDebug>

#include "data/dataset.h"
#include "data/p_posmodule.h"
#include "platform/numbertotext.h"

using db::Type;

namespace {

using i128 = __int128;

constexpr i128 kScale = Money::kScale;          // 10^4: one unit in raw values
constexpr i128 kPercent = 100 * Money::kScale;  // 100 % in raw values

[[noreturn]] void overflow() {
    throw MoneyOverflow("Money overflow in the line arithmetic");
}

i128 mul(i128 a, i128 b) {
    i128 r;
    if (__builtin_mul_overflow(a, b, &r)) overflow();
    return r;
}

// num / den as a raw Money value, rounded to the nearest unit with halves
// to the even neighbour.
Money ratio(i128 num, i128 den) {
    if (den == 0) throw std::domain_error("division by zero in the line arithmetic");
    if (den < 0) {
        num = -num;
        den = -den;
    }
    i128 q = num / den;
    const i128 r = num % den;
    const i128 twice = (r < 0 ? -r : r) * 2;
    if (twice > den || (twice == den && (q & 1) != 0)) q += num < 0 ? -1 : 1;
    if (q > i128(INT64_MAX) || q < i128(INT64_MIN)) overflow();
    return Money::fromRaw(int64_t(q));
}

constexpr i128 kCent = Money::kScale / 100;  // one cent in raw values

// num / den to the cent, halves to the even cent.
Money centsRatio(i128 num, i128 den) {
    const i128 raw = mul(ratio(num, mul(den, kCent)).raw(), kCent);
    if (raw > i128(INT64_MAX) || raw < i128(INT64_MIN)) overflow();
    return Money::fromRaw(int64_t(raw));
}

// (price - price x discount / 100) x count, rounded once, to the cent: what
// the customer pays for a line is a whole number of cents.
Money discountedTimes(Money price, Money discount, Money count) {
    return centsRatio(mul(mul(price.raw(), kPercent - discount.raw()), count.raw()), kPercent * kScale);
}

const QString kQty = QStringLiteral("QTY");
const QString kPack = QStringLiteral("PACK");
const QString kPrice = QStringLiteral("PRICE");
const QString kDiscount = QStringLiteral("DISCOUNT");
const QString kVat = QStringLiteral("VAT");
const QString kAllQty = QStringLiteral("ALLQTY");
const QString kTotal = QStringLiteral("TOTAL");
const QString kVatAmount = QStringLiteral("VATAMOUNT");

// The current bill's second-currency rate; 0 without a bill.
Money billRate(const Tposmodule& m) {
    if (!m.CURRFAC->isActive()) return Money();
    return m.CURRFAC->fieldByName(QStringLiteral("CURRVALLC")).asMoney();
}

// An amount in the second currency; nothing without a rate (the field stays
// empty, as a bill without a second currency shows it).
std::optional<Money> inSecondCurrency(Money amount, Money rate) {
    if (rate.isZero()) return std::nullopt;
    return amount / rate;
}

void setIf(Dataset& d, const QString& field, const std::optional<Money>& v) {
    if (v) d[field].setValue(*v);
}

// The amounts of a line: ALLQTY, TOTAL, VATAMOUNT and the rounded TOTAL.
// All are computed before any is stored, so a failure (thrown to the change
// that started it) leaves the line as it was.
void storeLineAmounts(const Tposmodule& m, Dataset& d) {
    const LineInputs in{d[kQty].asMoney(), d[kPack].asMoney(), d[kPrice].asMoney(), d[kDiscount].asMoney(),
                        d[kVat].asMoney()};
    const LineSettings s = lineSettings(m);
    const LineAmounts a = computeLine(in, s);
    auto need = [](const std::optional<Money>& v) {
        if (!v) throw LineAmountError();
        return *v;
    };
    d[kAllQty].setValue(need(a.allQty));
    d[kTotal].setValue(need(a.packTotal));
    if (s.perce != 1) d[kTotal].setValue(need(a.qtyTotal));
    d[kVatAmount].setValue(need(a.vatAmount));
    if (s.rounding > 0) d[kTotal].setValue(need(a.roundedTotal));
}

// A failure reaches whoever changed the line: it undoes its change and
// says so.
void itemsPRICEChange(Tposmodule& m, Dataset& d) {
    storeLineAmounts(m, d);
}

void itemsQTYChange(Tposmodule& m, Dataset& d) {
    if (m.setting(QStringLiteral("FALET")) == QLatin1String("True")) {
        const auto& ticked = lineArithmeticHooks().specialPriceTicked;
        const bool special = ticked && ticked();
        Dataset& stock = *m.stock;
        stock.close();
        stock.setParam(QStringLiteral("MYITEM"), d[QStringLiteral("ITEM")].value());
        stock.open();
        if (stock.isEmpty()) return;  // an unknown item: the line stays as it is
        stock.first();
        const LooseGoodsPrices item{stock[QStringLiteral("POSPRICE1")].asMoney(),
                                    stock[QStringLiteral("PRICEE")].asMoney(),
                                    stock[QStringLiteral("PRICEF")].asMoney()};
        // Setting the price runs the price change, then the steps go on.
        if (const auto price = looseGoodsPrice(d[kQty].asMoney(), item, special)) d[kPrice].setValue(*price);
    }
    storeLineAmounts(m, d);
}

// The calculated fields below throw what fails (an amount too large); the
// dataset logs it or refuses the change that caused it.
void itemsCalcFields(const Tposmodule& m, Dataset& d) {
    d[QStringLiteral("ALLDESCR")].setValue(
        lineDescription(d[QStringLiteral("DESCR")].asString(), d[QStringLiteral("MYNOTE")].asString()));
    setIf(d, QStringLiteral("US"), inSecondCurrency(d[kTotal].asMoney(), billRate(m)));
    d[QStringLiteral("BARPRN")].setValue(labelCode(d[QStringLiteral("ITEM")].asString(), d[kQty].asMoney()));
}

void CURRFACCalcFields(const Tposmodule& m, Dataset& d) {
    setIf(d, QStringLiteral("us"),
          inSecondCurrency(d[kTotal].asMoney(), d[QStringLiteral("CURRVALLC")].asMoney()));
    d[QStringLiteral("LONLY")].setValue(
        amountInWords(d[kTotal].asMoney(), m.setting(QStringLiteral("LONLY"))));
}

void stockCalcFields(const Tposmodule& m, Dataset& d) {
    const QString discount = m.settingInt(QStringLiteral("DISCOUNTTYPE")) == 2 ? QStringLiteral("DISC2")
                                                                               : QStringLiteral("SALESDISC");
    d[QStringLiteral("pricedisc")].setValue(
        discountedPrice(d[QStringLiteral("POSPRICE1")].asMoney(), d[discount].asMoney()));
    setIf(d, QStringLiteral("us"), inSecondCurrency(d[QStringLiteral("POSPRICE1")].asMoney(), billRate(m)));
}

}  // namespace

LineArithmeticHooks& lineArithmeticHooks() {
    static LineArithmeticHooks hooks;
    return hooks;
}

LineSettings lineSettings(const Tposmodule& m) {
    LineSettings s;
    s.perce = m.settingInt(QStringLiteral("PERCE"));
    s.vatIncluded = m.setting(QStringLiteral("VATTYPE")) == QLatin1String("TTC");
    s.rounding = m.settingInt(QStringLiteral("ROUNDING"));
    return s;
}

std::optional<Money> LineAmounts::total() const {
    if (roundedTotal) return roundedTotal;
    if (qtyTotal) return qtyTotal;
    return packTotal;
}

LineAmounts computeLine(const LineInputs& in, const LineSettings& s) {
    LineAmounts a;
    a.allQty = ratio(mul(in.pack.raw(), in.qty.raw()), kScale);
    a.packTotal = discountedTimes(in.price, in.discount, *a.allQty);
    if (s.perce != 1) a.qtyTotal = discountedTimes(in.price, in.discount, in.qty);
    const Money total = a.qtyTotal ? *a.qtyTotal : *a.packTotal;
    a.vatAmount = lineVat(total, in.vat, s.vatIncluded);
    if (s.rounding > 0) a.roundedTotal = total.roundedToMultiple(Money::fromInt(s.rounding));
    return a;
}

Money lineVat(Money total, Money vat, bool vatIncluded) {
    return vatIncluded ? centsRatio(mul(total.raw(), vat.raw()), kPercent + vat.raw())
                       : centsRatio(mul(total.raw(), vat.raw()), kPercent);
}

bool standsForTotal(const LineInputs& in, const LineSettings& s, Money total, Money allQty) {
    if (s.rounding > 0 || total.raw() % kCent != 0) return false;
    const LineAmounts a = computeLine(in, s);
    if (a.allQty != allQty) return false;
    const i128 count = (s.perce != 1 ? in.qty : allQty).raw();
    const i128 gross = mul(in.price.raw(), count) / kScale;
    const i128 apart = i128(a.total()->raw()) - total.raw();
    const i128 allowed = kCent * 3 / 2 + (gross < 0 ? -gross : gross) / 1000000;
    return (apart < 0 ? -apart : apart) <= allowed;
}

std::optional<Money> looseGoodsPrice(Money qty, const LooseGoodsPrices& item, bool specialTicked) {
    const bool special = specialTicked && !item.priceE.isZero();
    if (qty >= Money::fromRaw(Money::kScale / 2)) return special ? item.priceE : item.posPrice1;
    if (special) return item.priceE;
    if (!item.priceF.isZero()) return item.priceF;
    return std::nullopt;
}

Money discountedPrice(Money price, Money discount) {
    return ratio(mul(price.raw(), kPercent - discount.raw()), kPercent);
}

QString lineDescription(const QString& descr, const QString& note) {
    if (note.trimmed().isEmpty()) return descr;
    return descr + QChar(10) + QChar(13) + note;
}

QString labelCode(const QString& item, Money qty) {
    const int64_t n = ratio(qty.raw(), i128(Money::kScale) * 10000).raw();
    const QString digits =
        QStringLiteral("%1").arg(qulonglong(n < 0 ? 0 - uint64_t(n) : uint64_t(n)), 3, 10, QLatin1Char('0'));
    return item + (n < 0 ? QStringLiteral("-") : QString()) + digits;
}

QString amountInWords(Money total, const QString& lonlySetting) {
    if (lonlySetting == QLatin1String("AR")) return NumberToArabicWords(total.roundToInt());
    TNumberToText onlyEn;  // ONLYEN: US English, " ", "point", "minus", one kept
    // The words say the figure the paper prints beside them: the total to
    // the cent, as it is shown.
    onlyEn.Number = Money::parse(total.format(QStringLiteral("0.00")));
    return onlyEn.Text();
}

void installLineArithmetic(Tposmodule& m) {
    for (const char* name : {"QTY", "FRAC", "PACK", "DISCOUNT", "VAT"})
        m.items->setFieldHandler(QString::fromLatin1(name),
                                 [&m](Field& f) { itemsQTYChange(m, f.dataset()); });
    m.items->setFieldHandler(kPrice, [&m](Field& f) { itemsPRICEChange(m, f.dataset()); });

    m.items->onCalcFields = [&m](Dataset& d) { itemsCalcFields(m, d); };
    m.items->setFieldDisplayFormat(QStringLiteral("US"), QStringLiteral("0.00"));

    m.CURRFAC->onCalcFields = [&m](Dataset& d) { CURRFACCalcFields(m, d); };
    m.CURRFAC->setFieldDisplayFormat(QStringLiteral("us"), QStringLiteral("0.00"));

    m.stock->addCalculatedField(QStringLiteral("pricedisc"), Type::Money);
    m.stock->addCalculatedField(QStringLiteral("us"), Type::Money);
    m.stock->onCalcFields = [&m](Dataset& d) { stockCalcFields(m, d); };
}
