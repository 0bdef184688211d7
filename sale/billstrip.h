#pragma once
// The top strip of a touch sale screen: one panel for each open bill of the
// bills query (number, customer or table, total), the current one in red,
// and the two keys that jump to the first and the last item card.

#include <QList>
#include <QWidget>

class Dataset;
class QPushButton;
class QScrollArea;

namespace touch {

class BillStrip : public QWidget {
    Q_OBJECT
public:
    BillStrip(Dataset* bills, QWidget* parent);

    QScrollArea* grid() const { return grid_; }        // DBCtrlGrid1
    QWidget* navigator() const { return navigator_; }  // DBNavigator2
    const QList<QPushButton*>& panels() const { return panels_; }

    // Re-reads the bills; the current one is marked.
    void refresh();
    void applyScale(double k);

signals:
    void billTapped(int row);       // 0-based row of the bills query
    void cardEndTapped(bool last);  // first or last item card

private:
    Dataset* bills_;
    QScrollArea* grid_ = nullptr;
    QWidget* navigator_ = nullptr;
    QList<QPushButton*> panels_;
    double scale_ = 1.0;
};

}  // namespace touch
