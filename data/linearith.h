#pragma once
// The arithmetic of a bill's lines and the calculated fields of the bills,
// lines and items, wired into the data module's datasets.
//
// A line's ALLQTY, TOTAL and VATAMOUNT follow its quantity, pack, price,
// discount and VAT rate; the bill's own totals are summed by the sale
// screens. TOTAL and VATAMOUNT are what the customer pays, rounded to the
// cent (halves to the even cent); ALLQTY keeps 4 decimals. The products in
// between are exact.

#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

#include "data/money.h"

class Tposmodule;

// A line whose amounts cannot be held or worked out.
class LineAmountError : public std::runtime_error {
public:
    LineAmountError()
        : std::runtime_error("The amounts of this line are too large to be held (quantity, pack or price).") {
    }
};

// Wires the change events of the lines (QTY, FRAC, PACK, DISCOUNT, VAT and
// PRICE) and the calculated fields of items, CURRFAC and stock.
void installLineArithmetic(Tposmodule& m);

// What the line arithmetic asks of windows that may not exist.
struct LineArithmeticHooks {
    // The touch cash screen's special-price box "SP" is ticked. Reads "not
    // ticked" until that screen sets it (and whenever it is not open).
    std::function<bool()> specialPriceTicked = [] { return false; };
};
LineArithmeticHooks& lineArithmeticHooks();

// --- the rules, callable without datasets -----------------------------------

struct LineSettings {
    int perce = 1;             // PERCE: 1 counts packs in the total, anything else only quantities
    bool vatIncluded = false;  // VATTYPE "TTC": prices include VAT
    int rounding = 0;          // ROUNDING: > 0 rounds totals to a multiple of it
};
LineSettings lineSettings(const Tposmodule& m);

struct LineInputs {
    Money qty, pack, price, discount, vat;  // discount and VAT in percent
};

// The values a line's fields receive, in the order they are stored. A step
// that fails (an overflow, a VAT rate of -100 with prices including VAT)
// throws: nothing is stored and the change that asked for it is refused.
struct LineAmounts {
    std::optional<Money> allQty;        // PACK x QTY
    std::optional<Money> packTotal;     // (PRICE - PRICE x DISCOUNT / 100) x ALLQTY, to the cent
    std::optional<Money> qtyTotal;      // the same x QTY, when PERCE is not 1
    std::optional<Money> vatAmount;     // of the total before ROUNDING, to the cent
    std::optional<Money> roundedTotal;  // when ROUNDING > 0
    // TOTAL as left by the last step stored.
    std::optional<Money> total() const;
};
LineAmounts computeLine(const LineInputs& in, const LineSettings& s);
// Whether a TOTAL given to a line rather than worked out (the rest of a
// discount given as an amount, taken on it) is one its DISCOUNT stands for:
// whole cents, the quantities as worked out, and within what four decimals
// of a percentage and the cents leave (a cent and a half, and one
// millionth of the undiscounted amount) of the total the inputs give. Such
// a line keeps its TOTAL when the lines are worked out again. Never with
// ROUNDING, whose multiples rule the totals.
bool standsForTotal(const LineInputs& in, const LineSettings& s, Money total, Money allQty);

// The VAT of a line's total at `vat` percent, to the cent: inside the total
// when prices include VAT, T - T / (1 + VAT / 100), else on top of it.
Money lineVat(Money total, Money vat, bool vatIncluded);

// Loose goods (FALET): the price a line takes for its quantity, from the
// item's POSPRICE1, PRICEE (special) and PRICEF (fraction); nothing when the
// price stays as it is. A special price of 0 is never taken.
struct LooseGoodsPrices {
    Money posPrice1, priceE, priceF;
};
std::optional<Money> looseGoodsPrice(Money qty, const LooseGoodsPrices& item, bool specialTicked);

// PRICE less DISCOUNT percent, rounded once.
Money discountedPrice(Money price, Money discount);

// ALLDESCR: the description, and the note on a line of its own when the
// note holds more than blanks (joined by LF then CR).
QString lineDescription(const QString& descr, const QString& note);
// BARPRN: the item code followed by QTY / 10,000 as a whole number of at
// least three digits.
QString labelCode(const QString& item, Money qty);
// LONLY: Arabic words of the total rounded to a whole number when the
// settings' LONLY is "AR", otherwise the English words of the total as it is
// printed, to the cent ("... point two five"; no decimals for whole units).
QString amountInWords(Money total, const QString& lonlySetting);
