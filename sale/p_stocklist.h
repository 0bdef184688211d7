#pragma once
// "Stock List": the till's items found by description, code or barcode,
// with the quantities of each site. It works on the data module's item
// query `stock`, whose filter line it replaces while it is open; on OK the
// query stands on the chosen item.

#include <QDialog>
#include <memory>

class Dataset;
class PagedDatasetModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QSortFilterProxyModel;
class QTableView;
class Tposmodule;

class Tf_stocklist : public QDialog {
    Q_OBJECT
public:
    explicit Tf_stocklist(Tposmodule& module, QWidget* parent = nullptr);
    ~Tf_stocklist() override;

    QLineEdit* Edit1 = nullptr;        // the search
    QPushButton* RzBitBtn3 = nullptr;  // "OK" (top)
    QPushButton* RzBitBtn4 = nullptr;  // "Cancel" (top)
    QPushButton* RzBitBtn1 = nullptr;  // "Cancel" (bottom)
    QPushButton* RzBitBtn2 = nullptr;  // "OK" (bottom)
    QTableView* cxGrid1 = nullptr;     // the items
    QTableView* cxGrid2 = nullptr;     // the sites of the current item
    QLineEdit* SitesFilter = nullptr;  // the sites grid's filter box
    QLabel* SitesTotal = nullptr;      // the footer sum of "On Hand"
    PagedDatasetModel* dstock = nullptr;
    std::unique_ptr<Dataset> SITES;

    // The "Price" column's field.
    QString priceField() const;

public slots:
    void Edit1Change(const QString& text);
    void Edit1KeyPress();  // Enter in the search
    void FormShow();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void followItem();  // the sites of the current item
    void currentRowChanged();
    Tposmodule& posmodule;
    QStandardItemModel* sites = nullptr;
    QSortFilterProxyModel* sitesShown = nullptr;
};

extern Tf_stocklist* f_stocklist;
