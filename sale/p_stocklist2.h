#pragma once
// "Barcodes k List": the back office's extra barcodes found by a fragment
// of their item's description. Empty until something is typed.

#include <QDialog>
#include <memory>

class Dataset;
class PagedDatasetModel;
class QLineEdit;
class QPushButton;
class QTableView;
class Tposmodule;

class Tf_stocklist2 : public QDialog {
    Q_OBJECT
public:
    explicit Tf_stocklist2(Tposmodule& module, QWidget* parent = nullptr);
    ~Tf_stocklist2() override;

    std::unique_ptr<Dataset> Query1;  // barcodes with their item's description
    QLineEdit* Edit1 = nullptr;
    QTableView* cxGrid1 = nullptr;
    QPushButton* RzBitBtn1 = nullptr;  // "Cancel"
    QPushButton* RzBitBtn2 = nullptr;  // "OK"
    PagedDatasetModel* model = nullptr;

    // The barcode of the row chosen; empty when none.
    QString chosenBarcode() const;

public slots:
    void Edit1Change(const QString& text);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    Tposmodule& posmodule;
};

extern Tf_stocklist2* f_stocklist2;
