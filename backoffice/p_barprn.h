#pragma once
// Barcode label printing: a list of items with the code to print and the
// number of labels, filled by item code, by barcode or from the stock list,
// printed through the label templates.

#include <QDialog>
#include <memory>

#include "platform/report/report.h"

class Dataset;
class LabelRowsSource;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class Tposmodule;

namespace backoffice {
class LabelListModel;
}

class Tf_barprn : public QDialog {
    Q_OBJECT
public:
    explicit Tf_barprn(Tposmodule& module, QWidget* parent = nullptr);
    ~Tf_barprn() override;

    // The list: item, barcode, qty (labels), pack.
    Dataset* mitems = nullptr;
    // The label layout of the three-column sheet ("bar3.rtm").
    report::Report ppReport1;

    QLineEdit* Edit1 = nullptr;        // "Item Code"
    QLineEdit* Edit2 = nullptr;        // "Barcode"
    QPushButton* RzBitBtn5 = nullptr;  // "..."
    QTableView* DBGrid1 = nullptr;
    QLabel* footer = nullptr;              // rows and labels
    QPushButton* RzBitBtn1 = nullptr;      // "Exit"
    QPushButton* RzBitBtn2 = nullptr;      // "Label"
    QPushButton* RzBitBtn3 = nullptr;      // "Bar Code "
    QPushButton* RzMenuButton1 = nullptr;  // "Utilities"
    QPushButton* RzBitBtn4 = nullptr;      // "Bar Code  RTM"
    QPushButton* btnDelete = nullptr;      // deletes the chosen list row
    QMenu* PopupMenu1 = nullptr;           // "Empty Data", "RTM Design"

public slots:
    void Edit1Enter();
    void Edit2Enter();
    void RzBitBtn5Click();
    void RzBitBtn2Click();  // "Label"
    void RzBitBtn3Click();  // "Bar Code "
    void RzBitBtn4Click();  // "Bar Code  RTM"
    void EmptyData1Click();
    void RTMDesign1Click();
    void deleteRow();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void updateFooter();
    void lookUpItems();

    Tposmodule& posmodule_;
    backoffice::LabelListModel* model_ = nullptr;
    std::unique_ptr<LabelRowsSource> labelRows_;  // "frxsttemp"
};

extern Tf_barprn* f_barprn;
