#pragma once
// The bills of a list as panels of a control grid, six a row and three rows
// in view (208 by 66 pixels each on a wide screen; narrower screens narrow
// the panels): a tap (or the arrow keys) makes a panel's bill the list's
// current row; a long press, a right click or the menu key opens the
// panels' menu.

#include <QListView>
#include <QStringList>

class Dataset;
class DatasetModel;
class QTimer;

class BillPanels : public QListView {
    Q_OBJECT
public:
    // `fields`: what a panel shows, one line each, with its caption before
    // the value ("No:" for AUTONO); the field "TOTAL" is drawn large on a
    // grey background, red when it is 0.
    BillPanels(Dataset& ds, QList<std::pair<QString, QString>> fields, QWidget* parent = nullptr);
    static constexpr int kPanelWidth = 208;
    static constexpr int kPanelHeight = 66;
    static constexpr int kColumns = 6;
    static constexpr int kRows = 3;
    Dataset& dataset() const { return ds_; }
    // Shows the dataset's current row as the chosen panel.
    void followDataset();
    // Six panels wide, three rows high.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    Dataset& ds_;
    DatasetModel* model_ = nullptr;
    QTimer* hold_ = nullptr;
    QPoint pressAt_;
};
