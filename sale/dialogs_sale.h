#pragma once
// The windows of the sale screens that answer questions of the modal seam.

namespace ui {

class WidgetDialogs;

// "helpdesk": the tender dialog Tf_helpdesk on the data module's current
// bill. Out: accepted = "Close Invoice" recorded the cash (OK); extra
// "CASHIN", "CASHINUS", "CASHOUT" (exact decimal text) as the bill holds
// them after the showing.
void registerSaleDialogs(WidgetDialogs& d);
// The customer windows, the stock and barcode lists and the item editor
// (sale/dialogs_customers.cpp); registerSaleDialogs() runs it.
void registerCustomerDialogs(WidgetDialogs& d);

}  // namespace ui
