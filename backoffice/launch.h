#pragma once
// The main window's ways into the back-office screens.

class QWidget;
class Tposmodule;

namespace backoffice {

// The control panel, shown modally and freed.
void showControlPanel(Tposmodule& m, QWidget* parent);
// The barcode label printing, shown modally and freed.
void showLabelPrinting(Tposmodule& m, QWidget* parent);

}  // namespace backoffice
