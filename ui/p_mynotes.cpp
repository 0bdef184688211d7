/*
 * Edits the note of the current row of posmodule.itemsinfo, either by typing in the memo or by
 * adding phrases from a read-only query on detdescr that fills a wrapping icon-mode list. A phrase
 * is added by tapping it, by pressing Space on it, or by finding it through Find; each of these
 * goes through addPhrase and ui::addNotePhrase, while typing writes through ui::setNoteText.
 * showEvent opens the phrase query and the note dataset on the POS connection, then fills the list
 * and the memo. Ok passes items and itemsinfo to ui::applyNote and closes only when that returns
 * no error. Whichever way the window closes, done cancels pending edits on itemsinfo and closes
 * both datasets. The showing_ flag keeps the memo's own refill from being written back as an edit.
 */
#include "ui/p_mynotes.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/p_posmodule.h"
#include "platform/dialogs.h"
#include "platform/translator.h"
#include "ui/fillscreen.h"
#include "ui/pickers.h"
#include "ui/touchkeys.h"

// Set by the first instance constructed and cleared by its destructor only while it still points
// at that instance, so a later second dialog never takes or clears it.
Tf_mynotes* f_mynotes = nullptr;

namespace {
// Used both as the list's grid size and as each phrase item's size hint, so every panel is 124 by
// 52 and the uniform-size setting holds.
const QSize kPhrase(124, 52);
}

Tf_mynotes::Tf_mynotes(Tposmodule& module, QWidget* parent)
    : QDialog(parent, ui::dialogFlags(true, true, false)), posmodule(module) {
    setObjectName(QStringLiteral("f_mynotes"));
    if (!f_mynotes) f_mynotes = this;
    setWindowTitle(QStringLiteral("Notes"));

    Query1 = new Dataset(QStringLiteral("Query1"), this);
    // The rows of detdescr with mid 17, in ID order; that order is the order of the phrase panels
    // and the order Find searches.
    Query1->setSql({QStringLiteral("select * from detdescr"), QStringLiteral("where mid=17"),
                    QStringLiteral("order by ID")});
    Query1->setReadOnly(true);

    auto* title = new QLabel(QStringLiteral("Item Notes"), this);
    title->setFont(ui::pixelFont(title->font(), 22, true));
    title->setAlignment(Qt::AlignCenter);
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setFont(ui::pixelFont(DBMemo1->font(), 18));
    // Every edit is written into the note at once. While showNote refills the memo, showing_ is
    // set, so that refill is not written back as a user edit.
    connect(DBMemo1, &QPlainTextEdit::textChanged, this, [this] {
        if (showing_) return;
        try {
            ui::setNoteText(*posmodule.itemsinfo, DBMemo1->toPlainText());
        } catch (const std::exception& e) {
            // Typed text that does not reach the note must not look saved.
            ui::show(Outcome::failed(QStringLiteral("The note could not be changed."), e), windowTitle());
        }
    });

    // Buttons never take focus, so the list keeps the keyboard focus that showEvent gives it and
    // Space keeps reaching the filter; autoDefault is off so that only Ok reacts to Enter.
    auto bigButton = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumSize(110, 56);
        b->setFont(ui::pixelFont(b->font(), 20, true));
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    ClearBtn = bigButton(QStringLiteral("Clear"), "ClearBtn");
    FindBtn = bigButton(QStringLiteral("Find"), "FindBtn");
    FirstBtn = bigButton(QStringLiteral("|\u25C0"), "FirstBtn");
    FirstBtn->setToolTip(QStringLiteral("First"));
    LastBtn = bigButton(QStringLiteral("\u25B6|"), "LastBtn");
    LastBtn->setToolTip(QStringLiteral("Last"));
    RzBitBtn1 = bigButton(QStringLiteral("Ok"), "RzBitBtn1");
    RzBitBtn1->setDefault(true);
    RzBitBtn2 = bigButton(QStringLiteral("Cancel"), "RzBitBtn2");
    for (QPushButton* b : {RzBitBtn1, RzBitBtn2}) b->setMinimumWidth(150);
    connect(ClearBtn, &QPushButton::clicked, this, &Tf_mynotes::ClearClick);
    connect(FindBtn, &QPushButton::clicked, this, &Tf_mynotes::FindClick);
    // Guarded because an empty list has no row 0, and for Last, count minus one would be -1.
    connect(FirstBtn, &QPushButton::clicked, this, [this] {
        if (grid->count() > 0) grid->setCurrentRow(0);
    });
    connect(LastBtn, &QPushButton::clicked, this, [this] {
        if (grid->count() > 0) grid->setCurrentRow(grid->count() - 1);
    });
    connect(RzBitBtn1, &QPushButton::clicked, this, &Tf_mynotes::RzBitBtn1Click);
    // Cancel only rejects; the dropping of unwritten changes happens in done.
    connect(RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    grid = new QListWidget(this);
    grid->setObjectName(QStringLiteral("grid"));
    // Icon mode with left-to-right flow, wrapping and Adjust reflows the panels into as many
    // columns as the width allows whenever the window is resized.
    grid->setViewMode(QListView::IconMode);
    grid->setFlow(QListView::LeftToRight);
    grid->setWrapping(true);
    grid->setWordWrap(true);
    grid->setResizeMode(QListView::Adjust);
    grid->setMovement(QListView::Static);
    grid->setUniformItemSizes(true);
    grid->setGridSize(kPhrase);
    grid->setFont(ui::pixelFont(grid->font(), 15, true));
    connect(grid, &QListWidget::itemClicked, this, &Tf_mynotes::phraseClick);
    // Lets Space on the list add the current phrase; see eventFilter.
    grid->installEventFilter(this);

    auto* left = new QVBoxLayout;
    left->addWidget(title);
    left->addWidget(DBMemo1, 1);
    auto* leftButtons = new QHBoxLayout;
    leftButtons->addWidget(ClearBtn);
    leftButtons->addWidget(FindBtn);
    left->addLayout(leftButtons);
    auto* leftPanel = new QWidget(this);
    leftPanel->setLayout(left);
    // The left panel stays 280 wide, and the list, with stretch 1, takes the remaining width.
    leftPanel->setFixedWidth(280);

    auto* middle = new QHBoxLayout;
    middle->addWidget(leftPanel);
    middle->addWidget(grid, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(FirstBtn);
    bottom->addWidget(LastBtn);
    bottom->addStretch();
    bottom->addWidget(RzBitBtn1);
    bottom->addWidget(RzBitBtn2);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(8, 8, 8, 8);
    box->addLayout(middle, 1);
    box->addLayout(bottom);
    // The whole screen, also where no window manager maximises windows.
    ui::fillScreen(*this, parent);
    platform::translator().add(this);
}

Tf_mynotes::~Tf_mynotes() {
    if (f_mynotes == this) f_mynotes = nullptr;
}

// The cursor goes to the end so typed text follows the last phrase added.
void Tf_mynotes::showNote() {
    showing_ = true;
    DBMemo1->setPlainText(ui::noteText(*posmodule.itemsinfo));
    DBMemo1->moveCursor(QTextCursor::End);
    showing_ = false;
}

// Clearing first keeps repeated showings from duplicating panels. If the query failed to open or
// has no DESCR field, the list stays empty.
void Tf_mynotes::loadPhrases() {
    grid->clear();
    if (!Query1->isActive()) return;
    const Field* descr = Query1->findField(QStringLiteral("DESCR"));
    if (!descr) return;
    const int n = Query1->recordCount();
    for (int row = 0; row < n; ++row) {
        auto* panel = new QListWidgetItem(Query1->valueAt(row, descr->index()).toString(), grid);
        panel->setTextAlignment(Qt::AlignCenter);
        panel->setSizeHint(kPhrase);
    }
}

// On failure the error is shown, but showNote still runs, so the memo shows the note as it really
// stands rather than the text that was attempted.
void Tf_mynotes::addPhrase(const QString& phrase) {
    try {
        ui::addNotePhrase(*posmodule.itemsinfo, phrase);
    } catch (const std::exception& e) {
        ui::show(Outcome::failed(QStringLiteral("The note could not be changed."), e), windowTitle());
    }
    showNote();
}

void Tf_mynotes::phraseClick(QListWidgetItem* panel) {
    // The item is null when Space is pressed with no current item, and then nothing is added.
    if (panel) addPhrase(panel->text());
}

// Same pattern as addPhrase: the memo is refilled from the note whether or not the clear
// succeeded.
void Tf_mynotes::ClearClick() {
    try {
        ui::clearNote(*posmodule.itemsinfo);
    } catch (const std::exception& e) {
        ui::show(Outcome::failed(QStringLiteral("The note could not be changed."), e), windowTitle());
    }
    showNote();
}

// A context search of the phrases: the first one containing the typed text.
void Tf_mynotes::FindClick() {
    // Returns on cancel or on empty input. The match is a case-insensitive substring test in list
    // order, so typing "ice" picks whichever of "No ice" or "Rice" comes first. When nothing
    // matches, nothing is added.
    const auto typed = ui::dialogs().input(QStringLiteral("Find"), QStringLiteral("DESCR"));
    if (!typed || typed->isEmpty()) return;
    for (int row = 0; row < grid->count(); ++row) {
        if (grid->item(row)->text().contains(*typed, Qt::CaseInsensitive)) {
            grid->setCurrentRow(row);
            addPhrase(grid->item(row)->text());
            return;
        }
    }
}

void Tf_mynotes::RzBitBtn1Click() {
    // An empty string means success; otherwise the message is shown and the dialog stays open for
    // another try.
    const QString error = ui::applyNote(*posmodule.items, *posmodule.itemsinfo);
    if (!error.isEmpty()) {
        ui::dialogs().message(error, ui::Icon::Error);
        return;
    }
    accept();
}

// The query is closed before it is rebound, so each showing reads the phrases afresh on the
// current POS connection. itemsinfo is opened only when it is not already active. A failure is
// reported, yet the list and memo are still filled, because loadPhrases checks isActive itself.
// Focus goes to the list last so that Space works at once.
void Tf_mynotes::showEvent(QShowEvent* e) {
    try {
        Query1->close();
        Query1->setConnection(&posmodule.pos());
        Query1->open();
        if (!posmodule.itemsinfo->isActive()) posmodule.itemsinfo->open();
    } catch (const std::exception& ex) {
        ui::show(Outcome::failed(QStringLiteral("The notes could not be read."), ex), windowTitle());
    }
    loadPhrases();
    showNote();
    layout.restore();
    QDialog::showEvent(e);
    grid->setFocus();
}

// Space on a phrase adds it, as a tap does; Enter stays "Ok".
bool Tf_mynotes::eventFilter(QObject* watched, QEvent* e) {
    // Only Space on the list is consumed; every other key, Enter included, goes on to the base
    // class, so the default Ok button still answers Enter.
    if (watched == grid && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space) {
        phraseClick(grid->currentItem());
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

// However the window closes, unwritten note changes are dropped.
void Tf_mynotes::done(int r) {
    // accept and reject both end here. A pending edit is cancelled before cancelUpdates, and both
    // datasets are closed, so the next showEvent reopens them. If this throws, the warning is
    // logged and the layout is still saved before the dialog closes.
    try {
        if (posmodule.itemsinfo->isActive()) {
            if (posmodule.itemsinfo->isEditing()) posmodule.itemsinfo->cancel();
            posmodule.itemsinfo->cancelUpdates();
        }
        posmodule.itemsinfo->close();
        Query1->close();
    } catch (const std::exception& ex) {
        // Closing goes on; the unwritten changes are not kept either way.
        qWarning() << "dropping the note's changes:" << ex.what();
    }
    layout.save();
    QDialog::done(r);
}
