#pragma once
// Showing the cash invoice for the bill the main window's loop prepared. The
// window is made on the first showing of a launch and kept for the next
// bills (its scale stays open, an attached credit account stays attached);
// the launch ends by freeing it.

class QWidget;
class Tposmodule;

// One modal showing of the cash invoice, maximised. True when it ended by
// closing its bill ("OK" on a bill with lines).
bool showCashInvoiceScreen(Tposmodule& m, QWidget* parent);
// The launch is over: the window goes.
void freeCashInvoiceScreen();
