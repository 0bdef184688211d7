#pragma once
// The tables board "Pos Touch": the halls as a row of hall cards, one card
// per open or booked table of the chosen hall, the commands that open, book
// and print a table, and the delivery and mobile panel at the right. The
// logic of every command is in restaurant/tables.h.

#include <QAbstractListModel>
#include <QDialog>
#include <QListView>
#include <QStyledItemDelegate>
#include <memory>
#include <optional>

#include "restaurant/delivery.h"
#include "restaurant/tables.h"
#include "ui/figurelabel.h"
#include "ui/layoutstore.h"

class QButtonGroup;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class Tposmodule;

namespace restaurant {
class MobilePanel;
class CallerIdLink;

// The table cards' model on the board's MYREST. Its texts are in the
// language of the window the cards lie in, figures and times kept left to
// right.
class TableCardModel : public QAbstractListModel {
public:
    // HeadingRole: "Table: <number>"; LinesRole: the lines below it.
    enum Role { ColourRole = Qt::UserRole + 1, LinesRole, HeadingRole };
    TableCardModel(Dataset& cards, QObject* parent);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void reload();

protected:
    // The cards' fixed captions in the language, looked up once for every
    // reload or change of language rather than for each card it draws.
    struct Captions {
        QString table, net, chef, to;
        bool rightToLeft = false;  // figures are then kept left to right
    };
    const Captions& captions() const;
    QString figure(const QString& text) const;

private:
    Dataset& cards_;
    mutable std::optional<Captions> captions_;
};

// Draws one table card: the table number large, then its figures and names.
class TableCardDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A card grid that says so when it holds no card.
class CardGrid : public QListView {
public:
    CardGrid(const QString& emptyText, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString emptyText_;
};

}  // namespace restaurant

class Tf_mytoush : public QDialog {
    Q_OBJECT
public:
    explicit Tf_mytoush(Tposmodule& module, QWidget* parent = nullptr);
    ~Tf_mytoush() override;

    // The right-hand panel's width in the restaurant view.
    static constexpr int kRightPanelWidth = 250;

    restaurant::TablesBoard board;
    restaurant::DeliveryBoard delivery{board.m, board};
    // The card views' layout, kept in "MYTOUSH" for a user who may design
    // the screens (UDESIGN): read back when the board is made, written when
    // it closes.
    ui::LayoutStore toush{QStringLiteral("MYTOUSH")};

    // Shows or hides the right-hand panel and "Manage" for the current
    // user (hidden in waiter mode and when the restaurant is closing).
    void applyUserMode();
    // Reads the halls, the cards and the counts again.
    void refreshCards();

    // --- top bar ----------------------------------------------------------
    QFrame* DBCtrlGrid1 = nullptr;  // the hall cards
    QButtonGroup* hallButtons = nullptr;
    QPushButton* RzBitBtn3 = nullptr;   // "Exit"
    QPushButton* RzBitBtn6 = nullptr;   // "Log Off"
    QPushButton* RzBitBtn13 = nullptr;  // "Delivery"
    // --- left column ------------------------------------------------------
    QPushButton* RzBitBtn2 = nullptr;   // "Open Table"
    QPushButton* RzBitBtn1 = nullptr;   // "Booking"
    QPushButton* RzBitBtn7 = nullptr;   // "Manage"
    QPushButton* RzBitBtn9 = nullptr;   // "Print"
    QPushButton* RzBitBtn10 = nullptr;  // "Drawer"
    QPushButton* RzBitBtn12 = nullptr;  // "Refresh"
    // --- centre -----------------------------------------------------------
    QFrame* RzPanel5 = nullptr;
    restaurant::CardGrid* cxGrid1 = nullptr;  // the table cards
    restaurant::TableCardModel* cxGrid1DBCardView1 = nullptr;
    QLabel* cardFooter = nullptr;  // the count of the cards
    // --- right panel ------------------------------------------------------
    QFrame* RzPanel4 = nullptr;
    QFrame* RzPanel7 = nullptr;
    QPushButton* RzBitBtn4 = nullptr;         // "New Delivery"
    QPushButton* RzBitBtn8 = nullptr;         // "Driver Manager"
    QPushButton* RzBitBtn14 = nullptr;        // "Delivery By No"
    QPushButton* RzBitBtn5 = nullptr;         // "Cash Invoice"
    QPushButton* Label1 = nullptr;            // "Mobile"
    restaurant::CardGrid* cxGrid2 = nullptr;  // delivery cards
    QAbstractListModel* cxGridDBCardView1 = nullptr;
    restaurant::CardGrid* cxGrid3 = nullptr;  // mobile cards
    // --- status bar -------------------------------------------------------
    QFrame* RzPanel3 = nullptr;
    QPushButton* RzBitBtn11 = nullptr;      // "Mobile Auto Order"
    ui::FigureLabel* countPanel = nullptr;  // "Count: " MYCOUNT COVER
    ui::FigureLabel* totalPanel = nullptr;  // "Total : " MYTOTAL
    QPushButton* RzBitBtn15 = nullptr;      // "Minimize"
    // The mobile orders: cards, "Mobile", the timer, "Mobile Auto Order".
    restaurant::MobilePanel* mobile = nullptr;
    // The caller-ID modem and the status bar's incoming-call window.
    restaurant::CallerIdLink* callerId = nullptr;

public slots:
    void RzBitBtn2Click();   // Open Table
    void RzBitBtn1Click();   // Booking
    void RzBitBtn9Click();   // Print
    void RzBitBtn10Click();  // Drawer
    void RzBitBtn5Click();   // Cash Invoice
    void RzBitBtn6Click();   // Log Off
    void RzBitBtn12Click();  // Refresh
    void RzBitBtn15Click();  // Minimize
    void RzBitBtn3Click();   // Exit
    void RzBitBtn7Click();   // Manage: lines moved between tables
    void cxGrid1DBCardView1CellClick(const QModelIndex& card);
    void hallClick(int row);

    // --- delivery (p_mytoush_delivery.cpp) ---------------------------------
    void RzBitBtn4Click();   // New Delivery
    void RzBitBtn8Click();   // Driver Manager
    void RzBitBtn14Click();  // Delivery By No
    void RzBitBtn13Click();  // the view switch "Delivery" / "Restaurent"
    void cxGridDBCardView1CellClick(const QModelIndex& card);

protected:
    void done(int r) override;  // FormCloseQuery

private:
    // The board in its delivery view (the right-hand panel filling it) or
    // its restaurant view.
    void showDeliveryView(bool deliveries);
    void attachMobileOrders();
    void attachCallerId();
    void buildHalls();
    void showCounts();
    void setUpDelivery();
    void refreshDeliveries();
    Tposmodule& m;
    bool toushOn_ = false;  // toush is kept for this user
};

namespace restaurant {
// The main window's "Tables": the board shown modally and freed.
void showTablesBoard(Tposmodule& m, QWidget* parent);
}  // namespace restaurant
