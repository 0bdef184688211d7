#pragma once
// The settings window "Settings": the settings row in two grids, the
// printers of the kitchen stations, chef tickets and receipts, and the
// restaurant's halls. Changes stay in the data module's caches until
// "Save All"; "Cancel" drops them.

#include <QDialog>
#include <QMap>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class SettingsGrid;
class Tposmodule;

class Tf_config : public QDialog {
    Q_OBJECT
public:
    explicit Tf_config(Tposmodule& module, QWidget* parent = nullptr);
    ~Tf_config() override;

    QTabWidget* Pages = nullptr;
    SettingsGrid* VerticalGrid1 = nullptr;
    SettingsGrid* VerticalGrid2 = nullptr;
    // Printer pickers by component name, and the edit beside each by column.
    QMap<QString, QComboBox*> pickers;
    QMap<QString, QLineEdit*> printerEdits;
    QLineEdit* DBEditFreeByQty = nullptr;   // FREEBYQTY
    QCheckBox* CheckClosingRest = nullptr;  // CLOSINGREST
    QCheckBox* CheckFalet = nullptr;        // FALET
    QCheckBox* CheckVornix = nullptr;       // VORNIX
    QTableView* GridZale = nullptr;         // the halls
    QPushButton* HallAdd = nullptr;
    QPushButton* HallDelete = nullptr;
    QPushButton* RzBitBtn3 = nullptr;  // "Reset Printers"
    QPushButton* RzBitBtn1 = nullptr;  // "Save All"
    QPushButton* RzBitBtn2 = nullptr;  // "Cancel"

public slots:
    void cbkitchenChange();
    void cbbarChange();
    void cbcockChange();
    void cbfastClick();
    void cbovenChange();
    void cbbouchClick();
    void cbsnackClick();
    void CBCAFETERIAChange();
    void CBPATESSERIEChange();
    void CBPIZZAChange();
    void CBSHISHAZChange();
    void AHMPrinterCombo1Change();
    void cbinvoiceChange();
    void RzBitBtn3Click();  // "Reset Printers"
    void RzBitBtn1Click();  // "Save All"
    void RzBitBtn2Click();  // "Cancel"
    void addHall();
    void deleteHall();
    // Escape and the window's close button mean "Cancel".
    void reject() override;

private:
    void pickPrinter(const QString& picker);
    void reloadPrinters();
    // A field's caption as the window shows it, for the messages about it.
    QString fieldName(const QString& caption) const;
    QWidget* buildPrinters();
    QWidget* buildHalls();

    Tposmodule& posmodule_;
};

extern Tf_config* f_config;
