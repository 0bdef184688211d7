#pragma once
// The item entry of the sale screens: what the cashier types or scans into
// the entry field (an item code or one of its barcodes, an extra barcode, a
// scale label, an external company's code, a bare number) becomes a line of
// the current bill; and the tap on an item card. One engine for every sale
// screen: the differences between the screens are options (EntryOptions).
//
// The rules that need no database are free functions, tested on their own;
// enterCode() and addCardLine() apply them to the data module's datasets in
// the order the lines' fields must be set (every change of QTY, PACK,
// DISCOUNT, VAT or PRICE runs the line arithmetic at once).

#include <QString>
#include <functional>
#include <optional>

#include "data/money.h"
#include "platform/windowtexts.h"

class Dataset;
class Tposmodule;

namespace sale {

class TouchSession;

// --- messages of the entry ---------------------------------------------------

inline const QString kItemExist = platform::windowText("Item Exist  :");
inline const QString kItemNotExist = platform::windowText("Item Not Exist !!!!!  :");
inline const QString kPriceIsZero = platform::windowText("Price Is Zero  :");
inline const QString kNoBill =
    platform::windowText("There is no bill to add to: press \"New\" to start one.");
inline const QString kEnterTheContact = platform::windowText("Enter The Contact!!!");
inline const QString kPriceZeroOnStock = platform::windowText("Price is 0 On Stock!!!");
inline const QString kPriceLessThanCost = platform::windowText("Price Less Than Cost!!!");
inline const QString kPriceLessCostWarning = platform::windowText("Price Less Yhan Cost  :");

// --- an item record ------------------------------------------------------------

// The columns of a STOCK row the sale screens read. Read once, so that the
// lookups that the line arithmetic runs while a line is filled cannot move
// it.
struct StockItem {
    QString item, descr1, category, myprn, sunit, yesno;
    Money vat, volume, qty, costus, costlc, salesdisc, disc2;
    Money posprice1, pricec, pricee, pricef;
    Money maxdisc;          // MAXDISC: the highest discount of the item; 0 when none
    int salesCurrency = 0;  // SALESCURRID: 2 when the special prices are in the second currency
    QString barcode[4];
    Money pack[4], price[4];
    // The current row of a query on STOCK (or on a copy with its columns);
    // a missing column reads as empty.
    static StockItem read(const Dataset& stock);
};

// --- price levels ----------------------------------------------------------------

// How a screen picks an item's price from the price level.
enum class LevelRule {
    Code,       // entry by code: 2 PRICEC, 3 PRICEE, otherwise POSPRICE1
    Card,       // touch card: 2 PRICEC, 5 PRICEE (POSPRICE1 when 0), otherwise POSPRICE1
    TableCard,  // table bill card: 5 PRICEE (POSPRICE1 when 0), otherwise POSPRICE1
    Box,        // a price level box: 1 POSPRICE1, 2 PRICEC, 3 PRICEE, otherwise no price
};
// Nothing when the rule sets no price.
std::optional<Money> levelPrice(const StockItem& item, LevelRule rule, int level);

// The "SP" special price after the pack is known: PRICEF for a pack other
// than 1, PRICEE for pack 1, each only when it is not 0; else `price`.
Money specialPrice(const StockItem& item, Money pack, Money price);
// The cash invoice's special price of a line of `pack`: PRICEF for a pack
// other than 1 when both PRICEF and PRICEE are set, PRICEE for a pack of 1
// when it is set; in the second currency (SALESCURRID 2) times `rate`.
// Nothing when the item has no special price for that pack.
std::optional<Money> cashSpecialPrice(const StockItem& item, Money pack, Money rate);

// --- scale labels ----------------------------------------------------------------

struct ScaleSettings {
    QString prefix = QStringLiteral("27");  // the scale-barcode prefix (its first two characters count)
    int codeLength = 7;                     // MIZANENO: characters of the item code, prefix included
    bool checkDigit = false;                // MIZANEDIGIT "YES": the last character is a check digit
    bool fractionPrice = false;             // FRACTIONPRICE "YES": the value has two decimals
    int myMizane = 0;                       // MYMIZANE 1: the value is a weight in grams
};
ScaleSettings scaleSettings(const Tposmodule& m);

enum class ScaleRecognition {
    Prefix,        // the first two characters of the prefix
    Fixed270or26,  // "270" or "26", whatever the prefix (item-menu and multi-price screens)
};

struct ScaleLabel {
    QString code;                // the item code part, prefix included
    std::optional<Money> value;  // the weight (kg) or price; nothing when unreadable
};
// Nothing when `text` is no scale label. With `weightInKilograms` a MYMIZANE
// 1 value is divided by 1000.
std::optional<ScaleLabel> readScaleLabel(const QString& text, const ScaleSettings& s,
                                         ScaleRecognition recognition = ScaleRecognition::Prefix,
                                         bool weightInKilograms = true);

// The quantity a line takes from a scale label's value: the weight (times
// 1000 for an item sold by the gram, SUNIT "1") when MYMIZANE is 1, else the
// value as a price divided by the line's price. Nothing when that price is 0.
std::optional<Money> scaleQuantity(Money value, int myMizane, const QString& sunit, Money price,
                                   bool byMyMizane = true);

// --- the pending quantity -----------------------------------------------------------

// A text that matched nothing, read as a quantity for the next line. Nothing
// when it is no number. With a limit, a value above it becomes 1.
std::optional<Money> readPendingQuantity(const QString& text, std::optional<Money> limit);
// The pending quantity applied to a new line's quantity (above the limit it
// counts as 1).
Money applyPendingQuantity(Money qty, Money pending, std::optional<Money> limit);

// --- the variants ------------------------------------------------------------------

struct EntryOptions {
    // Minus quantities: the right the password's user needs, and whether only
    // a confirmed password box counts (the answer is read whatever was
    // pressed otherwise; a cancelled box reads as an empty password).
    QString minusRight = QStringLiteral("NADJUST");
    bool minusNeedsConfirmedBox = false;
    // Where the screen's users (and their passwords) come from: the local
    // copy "USER_.db", or the till's table USER_ in the POS database.
    enum class Users { LocalFile, PosTable };
    Users users = Users::LocalFile;

    ScaleRecognition scale = ScaleRecognition::Prefix;
    bool scaleWeightInKilograms = true;  // MYMIZANE 1 divides the label's value by 1000
    bool scaleQtyByMyMizane = true;      // else the quantity is always value / price
    bool unreadableScaleRunsTotals = true;
    bool externalCompanyRunsTotals = true;

    enum class BarcodePrice {
        Touch,        // "SP": PRICE2; else "price" + level; a missing column: PRICE
        CashInvoice,  // "SP": PRICE2; else "price" + level; a missing column: PRICE1
        LevelBox,     // "price" + the level box's text; a missing column is an error
    };
    BarcodePrice barcodePrice = BarcodePrice::Touch;
    LevelRule codeLevel = LevelRule::Code;

    int notFoundLongerThan = 7;                                // longer unmatched texts are "Item Not Exist"
    std::optional<Money> pendingLimit = Money::fromInt(1000);  // nothing: no limit
    bool sounds = true;
    bool messages = true;

    // Touch cash screen lines: DEBITUS from VOLUME, CATREGORYID from
    // CATEGORY, YESNO "YES" for VOLUME 2 (else "ALL"). Without it the line
    // takes the item's own YESNO and no DEBITUS or CATREGORYID.
    bool pointsClass = true;
    // A zero price after the level and pack prices falls back to POSPRICE1.
    bool zeroPriceFallsBack = true;

    // Card taps.
    LevelRule cardLevel = LevelRule::Card;
    bool cardSpecialPrice = true;       // "SP" applies to cards
    bool pickerHidesBlankPacks = true;  // the pack picker hides buttons of blank barcodes
    enum class AddOns { WhenFaletOffOrMob3, Always, Never };
    AddOns addOns = AddOns::WhenFaletOffOrMob3;
    bool cardSound = true;
    // The table bill's cards: refused on a paid bill too; with the settings'
    // MYDEL 1 a tap adds 1 to the bill's first line of the item (a new line
    // then gets no pack choice); the line takes the item's own YESNO.
    bool cardRefusedWhenPaid = false;
    bool cardAddsToItemLine = false;
    bool cardItemYesNo = false;

    // Cash invoice rules.
    bool contactRequired = false;         // with VORNIX "True" every Enter needs the bill's customer
    bool pendingLimitWhenSet = true;      // pendingLimit applies when a number is set, not only when used
    bool unitPendingWithCcd2 = false;     // CCD "2": a pending quantity other than 1 and -1 becomes 1
    bool foundSound = true;               // "recycle" when the item is found
    bool cashLineColumns = false;         // DEBITUS, CATREGORYID (0 when none) and the item's YESNO
    bool specialPriceEveryItem = false;   // "SP" on every item before the zero-price fallback
    bool capAtMaxDisc = false;            // the new line's discount is capped at the item's MAXDISC
    bool refuseZeroPriceAndCost = false;  // "Price is 0 On Stock!!!", "Price Less Than Cost!!!"
    bool dashRaisesQuantity = false;      // the code "-" adds 1 to the current line
    bool costWarning = false;             // "Price Less Yhan Cost  :" when the price is below cost
    bool totalsOnlyAfterLine = false;     // the totals run only after a new line
    bool blankIsEmpty = false;            // a text of blanks counts as an empty Enter

    // The sale screens, as they differ.
    static EntryOptions touchCash() { return {}; }
    static EntryOptions cashInvoice();
    static EntryOptions itemMenu();
    static EntryOptions multiPrice();
    static EntryOptions tableBill();
};

// --- the entry ----------------------------------------------------------------------

enum class EntryOutcome {
    Refused,            // a minus quantity without the right: the field is emptied
    Payment,            // Enter in an empty field: the screen's payment ran
    ScaleUnreadable,    // a scale label whose value is no number
    ExternalCompany,    // a line for an external company's code
    ExternalCancelled,  // the amount dialog was cancelled: no line
    NotFound,           // "Item Not Exist"
    PendingQuantity,    // the text became the pending quantity
    Ignored,            // a short text that is no number: nothing changes
    Line,               // a line of the item was added
    Failed,             // an error ended the entry
};

struct EntryResult {
    EntryOutcome outcome = EntryOutcome::Ignored;
    bool clearField = false;  // the screen empties its entry field
    bool zeroPrice = false;   // the new line's price is 0
};

// The first check of the entry, alone: whether a text may go on. A text longer than one character
// that begins with "-" needs, when the settings' MINUSQTY is "YES", the
// password of a user holding options.minusRight in the screen's own users
// table. The multi-price screen checks this at every key.
bool minusQuantityAllowed(TouchSession& s, const QString& text);

// Enter in the entry field with `text`. Runs the screen's totals as the
// steps say; the screen empties its field when the result says so.
EntryResult enterCode(TouchSession& s, const QString& text);

// --- card taps ------------------------------------------------------------------------

enum class CardOutcome { Refused, Added, Failed };
// A tap on the card on which `cards` (a query on STOCK) stands: a line of
// that item at quantity 1, the pack picker when the item has barcodes, the
// "SP" prices, the add-on line, the totals and the sound. Refused on a
// printed bill (and where the screen says so on a paid one).
CardOutcome addCardLine(TouchSession& s, Dataset& cards);

}  // namespace sale
