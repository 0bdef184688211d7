#pragma once
// The pack picker: an item's own code and its four alternative barcodes
// with their packs and prices, and one button per choice.

#include <QDialog>
#include <QPointer>

#include "data/dataset.h"

class QPushButton;
class QTableWidget;
class Tposmodule;

// The number on the button last pressed, minus one (0 to 4). Kept between
// showings and never reset: a picker closed without a choice leaves the
// previous one.
extern int SelectedButtonIndex;

class Tf_selbar : public QDialog {
    Q_OBJECT
public:
    explicit Tf_selbar(QWidget* parent = nullptr);
    ~Tf_selbar() override;

    // The item query (on STOCK) whose current row is shown.
    void setDataSource(Dataset* item);
    Dataset* dataSource() const { return DataSource1; }
    // Shows the item with code `item`, read from the POS database.
    void showItem(Tposmodule& module, const QString& item);
    // Hides the buttons "2" to "5" whose barcode is blank.
    void hideBlankPacks();

    QTableWidget* grid = nullptr;
    QPushButton* btn[5] = {};  // btn1 .. btn5

public slots:
    void btnClick(int number);  // 1 to 5

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void load();
    QPointer<Dataset> DataSource1;
    Dataset* ownItem_ = nullptr;
};

extern Tf_selbar* f_selbar;
