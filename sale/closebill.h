#pragma once
// Closing a touch bill: the account charged, the customer's loyalty points,
// the receipt (or the outside receipt program), the chef tickets, one
// kitchen ticket per station (or a number for the kitchen screen), the
// lines marked sent, the bill closed and the next "Take Away" bill.
//
// Both closings work on the data module's current bill (CURRFAC) and its
// lines, print through the report module's one report, ask their questions
// through ui::dialogs() (kinds "closetable", "barcode", "helpdesk") and tell
// the cashier, in one message, everything that did not work.
//
// A closing can be run again after a failure and never repeats what was
// done: the points movement is tied to the bill (the bill's ISTATE holds the
// movement's ID), and a bill whose PRN is "True" has had its account,
// points and receipt, so running the closing again only sends the lines
// that have not reached the kitchen and closes the bill. A line is on the
// chef tickets once, at the send that takes it to the kitchen (its station's
// ticket printed, or its kitchen-screen number given), whichever closing
// that is. A bill whose kitchen did not get every line stays open (and
// printed) on the screen until they are sent.

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

#include "data/money.h"
#include "platform/outcome.h"
#include "platform/windowtexts.h"

class Tposmodule;
class Trepmodule;

namespace sale {

class BillSession;

// --- kitchen stations --------------------------------------------------------

struct KitchenStation {
    const char* name;    // what a line's MYPRN holds ("FAST FOOD")
    const char* column;  // the settings column naming its printer ("FASTFOOD")
};
// The eleven stations in the order their tickets print.
inline constexpr std::array<KitchenStation, 11> kKitchenStations = {{{"KITCHEN", "KITCHEN"},
                                                                     {"BAR", "BAR"},
                                                                     {"COCKTAIL", "COCKTAIL"},
                                                                     {"FAST FOOD", "FASTFOOD"},
                                                                     {"OVEN", "OVEN"},
                                                                     {"BOUCHERY", "BOUCHERY"},
                                                                     {"SNACK", "SNACK"},
                                                                     {"CAFETERIA", "CAFETERIA"},
                                                                     {"PATESSERIE", "PATESSERIE"},
                                                                     {"PIZZA", "PIZZA"},
                                                                     {"SHISHAZ", "SHISHAZ"}}};
// The filter that narrows a ticket's "BDEtable1" to one station.
QString stationFilter(const QString& station);

// --- rules --------------------------------------------------------------------

// Receipts printed for a bill charged to `sid`: two for accounts whose
// number begins with `prefix`, one otherwise.
int receiptCopies(const QString& sid, const QString& prefix = QStringLiteral("41"));
// The points a bill earns: the whole part of its points quantity per
// POINTQTY when that is set, else of its points total per POINTAMOUNT when
// that is set, else none.
Money pointsEarned(Money billQty, Money totalPoint, Money pointQty, Money pointAmount);

// --- the closings ---------------------------------------------------------------

struct CloseOptions {
    // How long "hash.exe" may take before the till goes on without it.
    int receiptProgramTimeoutMs = 120000;
    // How long to wait while another till is taking a kitchen-screen number.
    int kitchenNumberWaitMs = 5000;
    // Run by the member-card closing just before the tender dialog opens
    // (the screen clears its message label there).
    std::function<void()> beforeTender;
};

enum class CloseStatus {
    NoLines,         // the bill has no lines: nothing was done
    Cancelled,       // the cashier cancelled a question: the bill stays open
    Failed,          // an error stopped the closing: the bill stays open
    KitchenPending,  // printed, but some lines did not reach the kitchen: the bill stays open
    ReceiptPending,  // the receipt did not print: the bill stays open until it does
    Closed,          // the bill is closed; the current bill is the next cash bill
    Sent,            // the table's order went to the kitchen; the bill stays open
};

struct CloseResult {
    CloseStatus status = CloseStatus::Failed;
    QStringList problems;         // what did not work, as the cashier was told
    bool receiptPrinted = false;  // by the till (not by "hash.exe", nor with the printer off)
    QStringList stationsPrinted;  // stations whose ticket printed, in printing order
    QStringList stationsFailed;   // stations whose ticket did not print: their lines stay unsent
    Money kitchenNumber;          // the kitchen-screen number given to the lines (0: none)
};

// "Cash && Print": run when the tender dialog returns OK (the dialog has
// written the cash into the bill). Account picker, points, receipt on
// PINVOICE, station tickets or kitchen-screen numbers, the chef tickets of
// the lines they send, lines sent, bill closed.
CloseResult cashAndPrint(BillSession& s, Trepmodule& rep, const CloseOptions& options = {});
CloseResult cashAndPrint(Tposmodule& m, Trepmodule& rep, const CloseOptions& options = {});
// "Credit Card && Print": the member card is asked, the bill and its lines
// take the card's account and discount, the totals run, the tender dialog
// is shown; on OK the receipt, the station tickets (or numbers) and the
// closing follow as above. No account picker, points or chef tickets.
CloseResult creditCardAndPrint(BillSession& s, Trepmodule& rep, const CloseOptions& options = {});
CloseResult creditCardAndPrint(Tposmodule& m, Trepmodule& rep, const CloseOptions& options = {});

// The multi-price screen's closings. "Cash && Print": the account picker
// (always asked), the receipt on the template's own printer (two copies for
// accounts beginning with "4"), a ticket for every station whatever
// ORDERSCREEN says, the lines sent, the bill closed; no points and no chef
// tickets. "Credit Card && Print": the member card's account and discount
// on the bill and on every line (whatever discount the line had), the
// totals, then the same receipt and tickets. No
// tender dialog either way. The next bill is an open bill of this till or a
// new "Delivery" bill.
CloseResult multiPriceCashAndPrint(BillSession& s, Trepmodule& rep, const CloseOptions& options = {});
CloseResult multiPriceCardAndPrint(BillSession& s, Trepmodule& rep, const CloseOptions& options = {});

// --- the table bill --------------------------------------------------------------
// The tables' bills stay open while the guests eat: the order goes to the
// kitchen with "Back", the bill is printed for the guests with "Print", and
// a closing charges it. Each first writes the lines the table bill keeps in
// cached updates, and works on the bill the tables board chose.

inline const QString kNoPrivilegesTable = platform::windowText("No Previligies !!!");

// "Back": the totals, the lines written, a ticket per station (or the
// kitchen-screen numbers), the chef tickets of the lines that reached the
// kitchen (orderchef.fr3, orderchef2.fr3 and orderchef3.fr3, each when the
// till has it, on ORDERCHEF or the template's printer), the lines marked
// sent unless the table is booked (LASTTIME set). The bill stays open. Status Sent, KitchenPending (a
// station's ticket failed, or the lines could not be marked sent: they
// still read as unsent), NoLines or Failed (nothing was sent: the lines
// could not be written).
CloseResult sendTableOrder(BillSession& s, Trepmodule& rep, const CloseOptions& options = {});
// "Print": the totals, the lines written, "touchinv.fr3" on PINVOICE (else
// the template's printer), the bill marked printed (PRN "True", DOPRN
// "False"). A printed bill is printed again unless CCD is "7". A bill that
// did not print is not marked printed.
Outcome printTableBill(BillSession& s, Trepmodule& rep);
// "Close Table": for a user whose CLOSETABLE is not "False", on a printed
// bill: the lines written, the account picker on the bill's account, the
// bill charged to the chosen account, its USER_ the current user, closed.
// Status Closed, Cancelled or Failed.
CloseResult closeTableOnAccount(BillSession& s);
// "Close Credit": as "Close Table", with the member card, and also on a bill
// opened again after its print: the bill and every line take the card's
// account and discount (whatever discount a line had, never above 100 %),
// the totals follow, and the bill closes, all in one transaction (a failure
// leaves the bill and its lines as they were).
CloseResult closeTableOnCard(BillSession& s);
// "CLose To Room": as "Close Credit", with the room dialog: `chargeRoom`
// shows it, and it finds the room's guest, writes the hotel's charge and
// gives the guest's name, or nothing when the cashier cancelled (the bill
// stays as it was). The bill and every line are then charged to the room
// account, the bill takes the guest's name, and it closes.
inline const QString kRoomAccount = QStringLiteral("41610001");
using RoomCharger = std::function<std::optional<QString>()>;
CloseResult closeTableToRoom(BillSession& s, const RoomCharger& chargeRoom);

// --- steps, for the other closings ----------------------------------------------

enum class AccountChoice { Charged, Cancelled, Failed };
// The account charged: the only account of the till's group without a
// question (unless `alwaysAsk`), else the account picker on the bill's
// account. The bill is posted with it.
AccountChoice chooseAccount(Tposmodule& m, QString* error = nullptr, bool alwaysAsk = false);
// The loyalty points of the bill's customer, written once per bill to the
// back office. Empty on success or when there is nothing to award, else the
// error.
QString awardPoints(Tposmodule& m);

}  // namespace sale
