#pragma once
// What a touch sale screen shares with its item entry and its line
// commands, without any widget: the data module, the screen's pending
// quantity and customer point balance, the "SP" box, the screen's own copy
// of the users table, the entry variant, and the ways the screen shows
// messages, the pending quantity, sounds and totals. A screen fills the
// callbacks; tests leave them empty or record what they receive.

#include <QString>
#include <functional>
#include <memory>

#include "data/money.h"
#include "sale/billsession.h"
#include "sale/itementry.h"
#include "sale/linecommands.h"
#include "sale/touchtotals.h"

class Dataset;
class Tposmodule;

namespace sale {

// Colours as the settings and layouts store them (0x00BBGGRR).
inline constexpr int kGreen = 32768;
inline constexpr int kRed = 255;
inline constexpr int kSilver = 12632256;
inline constexpr int kLabelColour = 16770764;  // the message label's resting colour

class TouchSession : public BillSession {
public:
    TouchSession(Tposmodule& module, Money& pendingQuantity, Money& customerPointBalance,
                 BillKind kind = BillKind::TakeAway);
    ~TouchSession() override;

    Money& PendingQuantity;       // 0 = none
    Money& CustomerPointBalance;  // of the customer chosen on the screen
    bool specialPrice = false;    // the "SP" box is ticked
    EntryOptions entry;
    CommandOptions commands;
    TotalsOptions totalsOptions;

    // The message label: text, colour, blinking.
    std::function<void(const QString&, int colour, bool blinking)> onMessage;
    // The pending-quantity label changed (PendingQuantity holds the value).
    std::function<void()> onPending;
    // After every run of the totals.
    std::function<void(const TouchTotals&)> onTotals;
    // Enter in an empty entry field (the touch cash screen's "Cash In/Back").
    std::function<void()> onEmptyEnter;
    // A line filled in and not yet saved, new or raised by one ("-"): the
    // screen's last checks. `before` is what the line charged before (0 for
    // a new line); `item` is the line's own item. A message refuses the line
    // (a new line is dropped, a raised one keeps its quantity, and the
    // message is shown); an empty text keeps it.
    struct Charged {
        Money total, vat;
    };
    std::function<QString(const StockItem& item, BillLine& line, Charged before)> acceptLine;

    void say(const QString& text, int colour, bool blinking);
    void play(const QString& sound);  // a named sound (sale/sounds.h)
    void pendingChanged();

    // The totals routine, then onTotals.
    TouchTotals totals();
    // The screen's own users table (where entry.users says: "USER_.db" or
    // the POS database's USER_), reopened so that it reads the table as it
    // is now.
    Dataset& screenUsers();

    // The price level of the settings (PRICE); a screen with a level box
    // replaces it.
    std::function<int()> priceLevel;
    int level() const;

private:
    std::unique_ptr<Dataset> users_;
};

}  // namespace sale
