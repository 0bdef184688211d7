/*
 * Shows a picker of accounts as a wrapping grid of panels, and closes with OK only once one is
 * chosen. Every change to the search text runs openQuery1, which empties accounts and the grid,
 * asks the caller's search_ callable for the rows matching the text, and rebuilds the grid through
 * load, selecting the first row. Grid row numbers index accounts directly, and current,
 * currentSid, currentName and locateSid rely on that. AccountPanel paints each item from the sid
 * and name stored in its data roles, and the event filter lets the arrow and page keys in the edit
 * move through the grid.
 */
#include "ui/p_closeing.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "ui/theme.h"
#include "ui/touchkeys.h"

// Set by the first dialog constructed and cleared only by that same dialog's destructor, so later
// instances never take it over.
Tf_closetable* f_closetable = nullptr;

namespace {

// Item data roles written by load and read back by AccountPanel::paint; both must use the same
// pair.
constexpr int kSidRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;
// Used as the view's grid size, each item's size hint and the delegate's size hint, so every cell
// and panel share one size.
const QSize kPanel(236, 108);

// One account panel: "Acc #" with the number, "Account Name" with the name.
class AccountPanel : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws a rounded card inset 3 pixels from the cell. The selected item gets a 3-pixel marker
    // outline and the note fill; others get a 1-pixel line and the alternate fill. For a 236x108
    // cell the card is 230x102, the text area 210x90 and each half 45 pixels high. Each half holds
    // a small caption at its top and a larger bold value at its bottom.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        const QRect r = option.rect.adjusted(3, 3, -3, -3);
        const bool current = option.state & QStyle::State_Selected;
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(current ? ui::theme::kMarker : ui::theme::kLine, current ? 3 : 1));
        p->setBrush(current ? ui::theme::kNote : ui::theme::kGridAlt);
        p->drawRoundedRect(r, 6, 6);

        QFont label = ui::pixelFont(option.font, 13);
        QFont value = ui::pixelFont(option.font, 19, true);
        const QRect inner = r.adjusted(10, 6, -10, -6);
        const int half = inner.height() / 2;
        const QRect top(inner.left(), inner.top(), inner.width(), half);
        const QRect bottom(inner.left(), inner.top() + half, inner.width(), inner.height() - half);

        p->setPen(ui::theme::kLine);
        p->setFont(label);
        p->drawText(top, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Acc #"));
        p->drawText(bottom, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Account Name"));
        p->setPen(ui::theme::kInk);
        p->setFont(value);
        p->drawText(top, Qt::AlignLeft | Qt::AlignBottom, index.data(kSidRole).toString());
        const QFontMetrics fm(value);
        // The name is cut with an ellipsis to the half's width, so a long name stays inside the
        // card.
        p->drawText(bottom, Qt::AlignLeft | Qt::AlignBottom,
                    fm.elidedText(index.data(kNameRole).toString(), Qt::ElideRight, bottom.width()));
        p->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return kPanel; }
};

}  // namespace

Tf_closetable::Tf_closetable(ui::AccountSearch search, QWidget* parent)
    : QDialog(parent, ui::dialogFlags(true, true, true)), search_(std::move(search)) {
    setObjectName(QStringLiteral("f_closetable"));
    if (!f_closetable) f_closetable = this;
    setWindowTitle(QStringLiteral("Close Table Account"));
    setFixedSize(754, 606);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFont(ui::pixelFont(Edit1->font(), 22, true));
    Edit1->setMinimumHeight(56);
    Edit1->setPlaceholderText(QStringLiteral("Account Name"));
    Edit1->setClearButtonEnabled(true);
    // Routes the edit's key presses through eventFilter below.
    Edit1->installEventFilter(this);
    connect(Edit1, &QLineEdit::textChanged, this, &Tf_closetable::Edit1Change);

    // OK closes only on a chosen account (RzBitBtn1Click); it is the wider key.
    const ui::AnswerButtons answers = ui::answerButtons(this, {.ok = QStringLiteral("Ok"),
                                                               .cancelName = QStringLiteral("btnexit"),
                                                               .size = {120, 56},
                                                               .okAccepts = false});
    RzBitBtn1 = answers.ok;
    RzBitBtn1->setMinimumSize(220, 56);
    btnexit = answers.cancel;
    connect(RzBitBtn1, &QPushButton::clicked, this, &Tf_closetable::RzBitBtn1Click);

    grid = new QListWidget(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setViewMode(QListView::IconMode);
    grid->setFlow(QListView::LeftToRight);
    grid->setWrapping(true);
    grid->setResizeMode(QListView::Adjust);
    grid->setMovement(QListView::Static);
    grid->setUniformItemSizes(true);
    grid->setGridSize(kPanel);
    grid->setItemDelegate(new AccountPanel(grid));
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid->setProperty("finger", true);  // scroll bars for a finger
    // Double-clicking a panel goes through the same check as OK, so it closes the dialog only when
    // an account is current.
    connect(grid, &QListWidget::itemDoubleClicked, this, &Tf_closetable::RzBitBtn1Click);

    auto* top = new QHBoxLayout;
    top->addWidget(Edit1, 1);
    top->addWidget(RzBitBtn1);
    top->addWidget(btnexit);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(6, 6, 6, 6);
    box->addLayout(top);
    box->addWidget(grid, 1);
}

Tf_closetable::~Tf_closetable() {
    if (f_closetable == this) f_closetable = nullptr;
}

void Tf_closetable::setSearch(ui::AccountSearch search) {
    search_ = std::move(search);
}

void Tf_closetable::openQuery1() {
    // Emptying and reloading before the search keeps the grid empty, rather than showing the
    // previous matches, when search_ is unset or throws.
    accounts.clear();
    load();
    if (!search_) return;
    accounts = search_(Edit1->text());
    load();
}

// Linear scan in which the first account with this sid wins. The grid's signals are blocked while
// it moves, so the row change reaches no listener.
bool Tf_closetable::locateSid(const QString& sid) {
    for (int row = 0; row < accounts.size(); ++row) {
        if (accounts[row].sid != sid) continue;
        const QSignalBlocker block(grid);
        grid->setCurrentRow(row);
        return true;
    }
    return false;
}

const ui::AccountRow* Tf_closetable::current() const {
    const int row = grid->currentRow();
    // Row -1 (no current item) or any row past the list gives null.
    return row >= 0 && row < accounts.size() ? &accounts[row] : nullptr;
}

QString Tf_closetable::currentSid() const {
    const ui::AccountRow* a = current();
    return a ? a->sid : QString();
}

QString Tf_closetable::currentName() const {
    const ui::AccountRow* a = current();
    return a ? a->name : QString();
}

void Tf_closetable::load() {
    const QSignalBlocker block(grid);
    // Signals stay blocked while the grid is cleared and refilled. Items go in the order of
    // accounts, so grid row n is accounts[n]; an account with sid 12 and name Bar gets the text
    // "12 Bar".
    grid->clear();
    for (const ui::AccountRow& a : accounts) {
        auto* panel = new QListWidgetItem(a.sid + u' ' + a.name, grid);
        panel->setData(kSidRole, a.sid);
        panel->setData(kNameRole, a.name);
        panel->setSizeHint(kPanel);
    }
    // Selecting the first row lets OK work at once on the top match; an empty list leaves no
    // current row, and OK then does nothing.
    if (!accounts.isEmpty()) grid->setCurrentRow(0);
}

void Tf_closetable::Edit1Change() {
    try {
        openQuery1();
    } catch (const std::exception& e) {
        // Searching runs at every typed letter: the list stays empty and the
        // failure goes to the log rather than into a box per key.
        qWarning() << "account search:" << e.what();
    }
}

void Tf_closetable::RzBitBtn1Click() {
    if (!current()) return;
    accept();
}

void Tf_closetable::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Each time the dialog appears the search edit takes focus, so typing goes straight into the
    // search.
    Edit1->setFocus();
}

// Up and down in the search edit move through the accounts.
bool Tf_closetable::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Edit1 && e->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(e)->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                // The key press is handed to the grid and marked handled, so the edit does not act
                // on it as well; all other keys and events keep their normal path.
                QApplication::sendEvent(grid, e);
                return true;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, e);
}
