#pragma once
// The line column of a touch sale screen: the entry field for codes and
// scanned barcodes with the message label and the pending quantity, the
// bill's lines ("Description", "Qty", "%", "Total") with their footer, the
// "Notes" / "Free By Point" / "%" strip beside them, the bill's units, VAT
// and total, and a dark panel with the customer, the printer state, the
// logo and the "SP" box. A screen that shows less says so in its options.

#include <QFrame>
#include <QWidget>

#include "data/datasetmodel.h"
#include "data/money.h"

class Dataset;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TBUBlinkingLabel;

namespace ui {
class FigureLabel;
}

namespace touch {

// A label whose text runs upwards; a tap runs its command.
class VerticalLabel : public QWidget {
    Q_OBJECT
public:
    VerticalLabel(const QString& text, QWidget* parent);
    const QString& text() const { return text_; }
    // The caption as drawn: in the window's language.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QString text_;
};

// What a screen's line column shows, where screens differ.
struct LineListOptions {
    QString description = QStringLiteral("ALLDESCR");       // the lines' description column
    QString notesCaption = QStringLiteral("Notes");         // RzLabel1
    QString holdCaption = QStringLiteral("Free By Point");  // RzLabel2
    QString thirdCaption;                                   // RzLabel3; none when empty
    bool entryField = true;                                 // e_bar is shown
    bool units = true;                                      // every line's quantity
    bool printer = true;                                    // the printer state and the logo
    bool logoBesideEntry = false;                           // the logo heads the entry row instead
    QString vatCaption = QStringLiteral("VAT");
    QString discountCaption = QStringLiteral("%");  // the discount column's title
    bool discountLast = false;                      // the discount after the total
    QString totalCaption;                           // beside the bill's total; none when empty
};

// The bill's lines: description (one paragraph), quantity, discount and
// total; a line held back from the kitchen (and, where the screen says so,
// every line of a printed bill) on its own ground.
class LinesModel : public DatasetModel {
public:
    LinesModel(Dataset* ds, QObject* parent, const QString& description = QStringLiteral("ALLDESCR"));
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    void setDiscountCaption(const QString& caption) { discountCaption_ = caption; }
    // The discount column after the total (Description, Qty, Total, %).
    void setDiscountLast(bool last);
    // Every line of a printed bill stands out as a held-back one does.
    void setBillPrinted(bool printed);

private:
    // What a column shows, whichever place it has.
    enum Kind { Prn, Description, Qty, Discount, Total };
    Kind kindOf(int column) const;
    QString description_;
    QString discountCaption_ = QStringLiteral("%");
    bool discountLast_ = false;
    bool billPrinted_ = false;
};

// What the line column shows of the bill.
struct BillFigures {
    Money units;  // every line's quantity in units
    Money vat;
    Money total;
};

class LineList : public QFrame {
    Q_OBJECT
public:
    LineList(Dataset* lines, QWidget* parent, const LineListOptions& options = {});

    QLineEdit* e_bar = nullptr;
    TBUBlinkingLabel* plabel = nullptr;
    TBUBlinkingLabel* lqty = nullptr;
    QTableView* tttt = nullptr;
    LinesModel* ttttDBTableView1 = nullptr;
    VerticalLabel* RzLabel1 = nullptr;  // "Notes"
    VerticalLabel* RzLabel2 = nullptr;  // "Free By Point"
    VerticalLabel* RzLabel3 = nullptr;  // a third label where the screen has one
    QPushButton* RzBitBtn24 = nullptr;  // "%"
    QLabel* footerCount = nullptr;
    ui::FigureLabel* footerQty = nullptr;
    ui::FigureLabel* footerTotal = nullptr;
    ui::FigureLabel* mylqty = nullptr;
    ui::FigureLabel* lvat = nullptr;
    ui::FigureLabel* ltotal = nullptr;
    TBUBlinkingLabel* lname = nullptr;
    QLabel* lmyprn = nullptr;
    QLabel* Image1 = nullptr;
    QCheckBox* cbsp = nullptr;
    QFrame* RzPanel8 = nullptr;
    QLabel* totalCaption = nullptr;  // hidden without a caption

    // The message label: `colour` as the settings store colours.
    void showMessage(const QString& text, int colour, bool blinking);
    void showPending(Money pending);
    void showFigures(const BillFigures& f);
    // Re-reads the lines: footer, column widths, the current line.
    void refreshLines();
    void applyScale(double k, bool roomy);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitColumns();
    Dataset* lines_;
    LineListOptions options_;
    double scale_ = 1.0;
    int messageColour_ = 0x00FF00;
};

}  // namespace touch
