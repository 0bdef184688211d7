#pragma once
// The main window's ways into the back-office screens.

class QWidget;
class Tposmodule;

namespace backoffice {

// The control panel, shown modally and freed.
void showControlPanel(Tposmodule& m, QWidget* parent);
// The barcode label printing, shown modally and freed.
void showLabelPrinting(Tposmodule& m, QWidget* parent);
// The external-company codes: the table opened for the window, the window
// shown modally and freed, then the table closed (which drops what was not
// saved). A table that cannot be opened is said and nothing is shown.
void showExternalCompanies(Tposmodule& m, QWidget* parent);

}  // namespace backoffice
