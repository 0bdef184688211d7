#pragma once
// The control panel: the manager's view of the working day. The day's bills
// as panels with their lines, searches, closing and reopening of bills,
// force-closing, printing, the closed sales of past days, the lines worth a
// look (returns and discounts), and the sales cube.

#include <QDialog>

class BillPanels;
class Dataset;
class LinesGrid;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;
class Tposmodule;

class Tf_control : public QDialog {
    Q_OBJECT
public:
    explicit Tf_control(Tposmodule& module, QWidget* parent = nullptr);
    ~Tf_control() override;

    // --- datasets (on the POS database) ------------------------------------
    Dataset* currfac = nullptr;  // every bill of the day; line 1 is the search
    Dataset* Table1 = nullptr;   // the current bill's lines
    Dataset* Query1 = nullptr;   // the day's running totals ("Current Zed"): sold and open bills
    Dataset* QITEMS3 = nullptr;  // closed bills of a past day; line 2 is the search
    Dataset* Table2 = nullptr;   // the chosen closed bill's lines
    Dataset* qaudit = nullptr;   // returns and discounts of the day

    // --- controls ----------------------------------------------------------
    QPushButton* Rzexit = nullptr;
    QTabWidget* RzPageControl1 = nullptr;
    // "Current Invoices"
    QLineEdit* Edit1 = nullptr;            // "Search By No"
    QLineEdit* Edit2 = nullptr;            // "Search By Amount"
    QPushButton* RzBitBtn1 = nullptr;      // "Force Close All Temp. Invoice"
    QPushButton* RzBitBtn2 = nullptr;      // "BI"
    QLineEdit* RzDBEdit1 = nullptr;        // "Current Zed": the sold (closed) bills
    QLineEdit* OpenZedEdit = nullptr;      // beside it: the open bills and tables
    QPushButton* RzMenuButton2 = nullptr;  // "Printer"
    QMenu* PrinterMenu = nullptr;
    QMenu* PopupMenu1 = nullptr;  // "Close Invoice", "Open Invoice =0"
    BillPanels* DBCtrlGrid1 = nullptr;
    LinesGrid* DBGrid1 = nullptr;
    // "Closing Sales"
    QLineEdit* Edit3 = nullptr;
    QDateEdit* DateEdit1 = nullptr;
    QPushButton* RzMenuButton1 = nullptr;  // "Invoice"
    QPushButton* RzMenuButton3 = nullptr;  // "Old Zed"
    QPushButton* RzBitBtn3 = nullptr;      // "BI"
    BillPanels* DBCtrlGrid2 = nullptr;
    LinesGrid* DBGrid2 = nullptr;
    // "Audit"
    LinesGrid* DBGrid3 = nullptr;

public slots:
    void Edit1Change();
    void Edit2Change();
    void Edit3Change();
    void DateEdit1Change();
    void RzPageControl1Change();
    void CloseInvoice1Click();
    void OpenInvoice01Click();
    void RzBitBtn1Click();  // force close
    void RzBitBtn2Click();  // cube of the day
    void RzBitBtn3Click();  // cube of a period
    void PrintCurrentInvoice1Click();
    void PrintCurrentZed1Click();
    void PrintA41Click();
    void DetailReport1Click();
    void ChefDetailReport1Click();
    void RzMenuButton1Click();  // "Invoice"
    void RzMenuButton3Click();  // "Old Zed"

protected:
    void showEvent(QShowEvent* e) override;

private:
    QWidget* currentTab();
    QWidget* closingTab();
    QWidget* auditTab();
    // The bill of the chosen panel, 0 when none.
    int panelBill() const;
    void reopenBills();
    void preview(const QString& templateFile);
    void runCube(const QString& firstLine, const QString& secondLine);

    Tposmodule& posmodule_;
    bool canSeeZed_ = false;
};

extern Tf_control* f_control;
