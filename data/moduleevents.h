#pragma once
// The data module's other events: the customer pole display, the mirror of
// sold quantities into the back office, the before-open events of the copy
// sources, the dataset events that look at windows of the sale and table
// screens, and the in-memory tables MYTEL and sttmp.
//
// Every event here swallows its own errors: a pole display that is switched
// off or a back office that cannot be reached never stops a sale.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <functional>

#include "data/money.h"

class Tposmodule;
class Dataset;
namespace db {
class Connection;
}

// Wires every event below into the module's datasets. The module's
// constructor calls it once, after the line arithmetic.
void installModuleEvents(Tposmodule& m);

// --- pole display -----------------------------------------------------------

// Pole display modes of the settings' DISPLAYSET. Anything else (the
// settings window's "#$1b#$40" included) shows the till's name on the first
// line and the total on the second.
inline constexpr const char* kDisplayBaud2400 = "Baud 2400";
inline constexpr const char* kDisplayEscQA = "#27+#81+#65+text+#13";

// The bytes sent to the pole display for a bill total: ESC "@" (clear),
// then the text in the layout DISPLAYSET names. Texts go out one byte per
// character (Latin-1); characters the display cannot show become '?'.
QByteArray poleDisplayBytes(const QString& displaySet, const QString& cashName, Money total);

// CURRFACTOTALChange: sends the current bill's new total to the display on
// the port of the settings' MYCOM; nothing when MYCOM is 0 and nothing
// reported when the port is closed or the write fails.
void CURRFACTOTALChange(Tposmodule& m, Money total);

// --- item-quantity mirror on the back office --------------------------------

// Statements on the back office's POSITEM (ID = line ID + the till's SN).
inline constexpr const char* kUPQTY =
    "INSERT INTO POSITEM(ID,MID,ITEM,QTY,fdate) VALUES(:MYID,:MYMID,:MYITEM,:MYQTY,:myfdate) ";
inline constexpr const char* kDELQTY = "DELETE FROM POSITEM WHERE ID=:MYMID";
inline constexpr const char* kDELALL = "DELETE FROM POSITEM WHERE fdate<= :myfdate and id like '%' || :mysn ";

// Only while the settings' CCD is "100": after a line is posted its row is
// replaced by the line's ALLQTY; before a line is deleted its row goes.
void itemsAfterPost(Tposmodule& m, Dataset& lines);
void itemsBeforeDelete(Tposmodule& m, Dataset& lines);
// DELALL: drops the mirrored rows of this till (`sn`) up to `upTo`, for the
// transfer to the back office. Throws db::Error.
void deleteMirroredQuantities(db::Connection& server, const QDate& upTo, const QString& sn);

// --- before-open events of the copy sources ---------------------------------

// CCD "5": rows with qty>=1; else WHEREIS not 0: rows of that place; else all.
void fromstockBeforeOpen(Tposmodule& m, Dataset& fromstock);
// SITE "00": every site's rows (the query's second line becomes blanks).
void fromsitesBeforeOpen(Tposmodule& m, Dataset& fromsites);
// :myattention := the settings' ATTENTION.
void fromcontactBeforeOpen(Tposmodule& m, Dataset& fromcontact);
// The back office's users get the "possett" column (errors ignored).
void fromuserBeforeOpen(Tposmodule& m, Dataset& fromuser);

// --- windows of later screens that data-module events look at ---------------

// Each hook is empty until its window exists; an empty hook means "that
// window is not there".
struct ModuleWindowHooks {
    // The touch cash screen's special-price box "SP" is checked.
    std::function<bool()> touchCashSpecialPrice;
    // The cash invoice window is showing (its item picture follows the line).
    std::function<bool()> cashInvoiceShowing;
    // The tables board reloads its table cards (another hall was chosen).
    std::function<void()> reloadTableCards;
};
ModuleWindowHooks& moduleWindowHooks();
