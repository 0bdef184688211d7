/*
 * Edits the settings in a Tposmodule's CONFIGS dataset and the halls in its ZALE dataset, on two
 * pages of a full-screen dialog. One page shows the columns listed by firstRows and secondRows in
 * two SettingsGrid editors. The other has a label, picker and edit per entry of
 * configedit::printers(), a free-quantity edit, three check boxes and a table of halls. Printer,
 * free-quantity and check-box changes go to CONFIGS at once through configedit::setSetting, and
 * reloadPrinters puts the stored values back into those widgets. Save All closes only when
 * configedit::saveAll succeeds; Cancel, Esc and the close box all end in configedit::cancelAll.
 */
#include "ui/p_config.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "data/configedit.h"
#include "data/datasetmodel.h"
#include "data/p_posmodule.h"
#include "platform/dialogs.h"
#include "platform/translator.h"
#include "ui/fillscreen.h"
#include "ui/settingsgrid.h"
#include "ui/tabcaptions.h"
#include "ui/theme.h"
#include "ui/touchkeys.h"
#include "ui/windowguard.h"

// Set by the first dialog built and cleared only by that dialog's destructor.
Tf_config* f_config = nullptr;

namespace {

using E = SettingsGrid::Editor;
// Choice lists shared by several rows; the check boxes on the printers page write and compare the
// same True and False words.
const QStringList kTrueFalse = {QStringLiteral("True"), QStringLiteral("False")};
const QStringList kYesNo = {QStringLiteral("YES"), QStringLiteral("NO")};

// Rows for the left grid. Each names a caption and the CONFIGS column it edits, and may add an
// editor kind with its list of values; rows that give only a caption and a column leave the rest
// to the Row defaults.
std::vector<SettingsGrid::Row> firstRows() {
    return {
        {QStringLiteral("Cashier Acc#"), QStringLiteral("CASHNO")},
        {QStringLiteral("Sales Acc #"), QStringLiteral("SALESNO")},
        {QStringLiteral("Vat Type"),
         QStringLiteral("VATTYPE"),
         E::Choice,
         {QStringLiteral("NOTTC"), QStringLiteral("TTC")}},
        {QStringLiteral("Vat Acc #"), QStringLiteral("SALESVATNO")},
        {QStringLiteral("Ware House"), QStringLiteral("SITE")},
        {QString(), QStringLiteral("SN")},
        {QStringLiteral("Pos Name"), QStringLiteral("CASHNAME")},
        {QStringLiteral("Bar Code Invoice"), QStringLiteral("POSBAR"), E::Choice, kTrueFalse},
        {QStringLiteral("Restaurant"), QStringLiteral("POSTOUCH"), E::Choice, kTrueFalse},
        {QStringLiteral("Cash Invoice"), QStringLiteral("POSTOUSH"), E::Choice, kTrueFalse},
        {QStringLiteral("Direct To server"), QStringLiteral("TRSERVER"), E::Fixed, kTrueFalse},
        {QStringLiteral("One By One"), QStringLiteral("BYITEM"), E::Fixed, kYesNo},
        {QStringLiteral("Wheight No"), QStringLiteral("MIZANENO")},
        {QStringLiteral("Discount Amount"), QStringLiteral("PERCE"), E::Check},
        {QStringLiteral("Check Digit"), QStringLiteral("MIZANEDIGIT"), E::Fixed, kYesNo},
        {QStringLiteral("Weight Point"), QStringLiteral("FRACTIONPRICE"), E::Fixed, kYesNo},
        {QStringLiteral("Weight Port"), QStringLiteral("WEIGHTPORT")},
        {QStringLiteral("Rounding"), QStringLiteral("ROUNDING")},
        {QStringLiteral("Order"),
         QStringLiteral("ORDERSCREEN"),
         E::Fixed,
         {QStringLiteral("SCREEN"), QStringLiteral("PRN")}},
        {QStringLiteral("Curr. 2 No"), QStringLiteral("CURRENCY2")},
        {QStringLiteral("Modem 0/1"),
         QStringLiteral("MODEMID"),
         E::Choice,
         {QStringLiteral("0"), QStringLiteral("1")}},
        {QStringLiteral("Hide Gram 1/0"), QStringLiteral("GRAMME")},
        {QStringLiteral("W 1/0"), QStringLiteral("MYMIZANE")},
        {QStringLiteral("Check Cost LC"), QStringLiteral("MYCOST"), E::Check},
        {QStringLiteral("Machine 27/26 .."), QStringLiteral("MMM")},
        {QStringLiteral("Job ID"), QStringLiteral("JOBID")},
    };
}

// Rows for the right grid, in the same shape; the Heading row carries a caption but no column.
std::vector<SettingsGrid::Row> secondRows() {
    return {
        {QStringLiteral("Discount no"),
         QStringLiteral("DISCOUNTTYPE"),
         E::Fixed,
         {QStringLiteral("1"), QStringLiteral("2")}},
        {QStringLiteral("Pass Qty<0"), QStringLiteral("MINUSQTY"), E::Fixed, kYesNo},
        {QStringLiteral("Multi Price 0/1"),
         QStringLiteral("MILTIPRICE"),
         E::Choice,
         {QStringLiteral("0"), QStringLiteral("1")}},
        {QStringLiteral("Place"), QStringLiteral("WHEREIS")},
        {QStringLiteral("Pass Price Zero"), QStringLiteral("CHECKQTY"), E::Choice, kYesNo},
        {QStringLiteral("Com port"), QStringLiteral("MYCOM")},
        {QStringLiteral("Point Amount"), QStringLiteral("POINTAMOUNT")},
        {QStringLiteral("Local Attention"), QStringLiteral("ATTENTION")},
        {QStringLiteral("Mob/Show Qty/Formula 3"),
         QStringLiteral("MOB"),
         E::Fixed,
         {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}},
        {QStringLiteral("Price No"),
         QStringLiteral("PRICE"),
         E::Choice,
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}},
        {QStringLiteral("Category Rows"), QStringLiteral("CATCOL")},
        {QStringLiteral("Delete After Order"), QStringLiteral("MYDEL"), E::Check},
        {QStringLiteral("External"),
         QStringLiteral("EXTYESNO"),
         E::Choice,
         {QStringLiteral("YES"), QStringLiteral("NO"), QStringLiteral("cto"), QStringLiteral("STO")}},
        {QStringLiteral("Ftp Auto"),
         QStringLiteral("FTPAUTO"),
         E::Fixed,
         {QStringLiteral("AUTO"), QStringLiteral("NONE")}},
        {QStringLiteral("Point By Qty"), QString(), E::Heading},
        {QStringLiteral("Point Qty"), QStringLiteral("POINTQTY")},
        {QStringLiteral("Point Out"), QStringLiteral("POINTOUTQTY")},
        {QStringLiteral("Amount Free "), QStringLiteral("POINTOUTAMOUNT")},
        {QStringLiteral("Cat.Color"), QStringLiteral("CATCOLOR")},
        {QStringLiteral("Cat. Font Color"), QStringLiteral("CATFONTCOLOR")},
        {QStringLiteral("Stop Total<0"), QStringLiteral("TOTALMINUS"), E::Check},
        {QStringLiteral("1=Us Hide 2= QTY=1\n5 stocklist >=1"), QStringLiteral("CCD")},
        {QStringLiteral("Sp. Over Price %"), QStringLiteral("OVERPRICE")},
        {QStringLiteral("Depart Id"), QStringLiteral("DEPARTID")},
        {QStringLiteral("Dislpay Setting"),
         QStringLiteral("DISPLAYSET"),
         E::Choice,
         {QStringLiteral("Baud 2400"), QStringLiteral("#27+#81+#65+text+#13"), QStringLiteral("#$1b#$40")}},
    };
}

// Bottom-row button. Auto-default is off so that Enter, which the hint gives to moving between
// rows, never presses one of these buttons the way a dialog's auto-default button would.
QPushButton* bigButton(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFont(ui::pixelFont(b->font(), 20, true));
    b->setMinimumSize(190, 56);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

Tf_config::Tf_config(Tposmodule& module, QWidget* parent) : QDialog(parent), posmodule_(module) {
    setObjectName(QStringLiteral("f_config"));
    if (!f_config) f_config = this;
    setWindowTitle(QStringLiteral("Settings"));
    ui::fillScreen(*this, parent);
    ui::theme::setLook(this, "tool");
    setFont(ui::pixelFont(font(), 16));
    // The datasets are opened only if closed. A failure is shown and the dialog is still built,
    // with the grids on whatever state the datasets are in.
    try {
        if (!posmodule_.CONFIGS->isActive()) posmodule_.CONFIGS->open();
        if (!posmodule_.ZALE->isActive()) posmodule_.ZALE->open();
    } catch (const std::exception& e) {
        ui::show(Outcome::failed(QStringLiteral("The settings could not be read."), e));
    }

    // Both grids edit the same CONFIGS dataset, each over its own rows.
    VerticalGrid1 = new SettingsGrid(*posmodule_.CONFIGS, firstRows(), this);
    VerticalGrid1->setObjectName(QStringLiteral("VerticalGrid1"));
    VerticalGrid2 = new SettingsGrid(*posmodule_.CONFIGS, secondRows(), this);
    VerticalGrid2->setObjectName(QStringLiteral("VerticalGrid2"));

    RzBitBtn3 = bigButton(QStringLiteral("Reset Printers"), "RzBitBtn3", this);
    RzBitBtn1 = bigButton(QStringLiteral("Save All"), "RzBitBtn1", this);
    RzBitBtn2 = bigButton(QStringLiteral("Cancel"), "RzBitBtn2", this);
    connect(RzBitBtn3, &QPushButton::clicked, this, &Tf_config::RzBitBtn3Click);
    connect(RzBitBtn1, &QPushButton::clicked, this, &Tf_config::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &Tf_config::RzBitBtn2Click);
    ui::setEscapeButton(RzBitBtn2);  // Esc and the close box cancel, as the button does
    // F2 saves from anywhere in the window.
    connect(new QShortcut(QKeySequence(Qt::Key_F2), this), &QShortcut::activated, this,
            &Tf_config::RzBitBtn1Click);

    // Two pages, so every editor keeps a finger's width on a 1024x768 screen:
    // the settings row in its two grids, then the printers and the halls.
    auto* grids = new QWidget(this);
    auto* gridRow = new QHBoxLayout(grids);
    gridRow->setContentsMargins(0, 0, 0, 0);
    gridRow->addWidget(VerticalGrid1, 1);
    gridRow->addWidget(VerticalGrid2, 1);
    // The printers across the page, so that a printer's path or folder shows
    // whole; the halls under them.
    auto* devices = new QWidget(this);
    auto* deviceRow = new QVBoxLayout(devices);
    deviceRow->setContentsMargins(0, 0, 0, 0);
    deviceRow->addWidget(buildPrinters());
    deviceRow->addWidget(buildHalls());
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ScrollPrinters"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(devices);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->tabBar()->setFont(ui::pixelFont(font(), 18, true));
    Pages->setProperty("finger", true);
    Pages->addTab(grids, QStringLiteral("Settings"));
    Pages->addTab(scroll, QStringLiteral("Printers And Halls"));
    ui::translateTabCaptions(Pages);

    // Ctrl+Tab and Ctrl+Shift+Tab turn the pages from any editor.
    auto turn = [this](int by) {
        // Adding count keeps the index non-negative when going back: with two pages, back from
        // page 0 gives (0 - 1 + 2) % 2 = 1, the last page. Focus then moves to the new page so the
        // next key goes there.
        Pages->setCurrentIndex((Pages->currentIndex() + by + Pages->count()) % Pages->count());
        if (QWidget* page = Pages->currentWidget()) page->setFocus();
    };
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this), &QShortcut::activated, this,
            [turn] { turn(1); });
    // Both sequences are bound because Shift+Tab can arrive as Key_Backtab.
    for (const QKeySequence& back : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)})
        connect(new QShortcut(back, this), &QShortcut::activated, this, [turn] { turn(-1); });

    auto* buttons = new QHBoxLayout;
    auto* hint = new QLabel(
        QStringLiteral("Enter / Tab: next row   Ctrl+Tab: next page\nF2: Save All   Esc: Cancel"), this);
    hint->setProperty("tone", QStringLiteral("quiet"));
    buttons->addWidget(hint);
    buttons->addStretch();
    buttons->addWidget(RzBitBtn3);
    buttons->addWidget(RzBitBtn1);
    buttons->addWidget(RzBitBtn2);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(10, 10, 10, 10);
    box->addWidget(Pages, 1);
    box->addLayout(buttons);

    // Must run after buildPrinters, which creates every combo, edit and check box it fills; it
    // shows the stored values in them.
    reloadPrinters();
    // Registered here and removed in the destructor; fieldName asks the same translator for
    // captions.
    platform::translator().add(this);
    // Focus starts in the left grid, on the first page.
    VerticalGrid1->setFocus();
}

Tf_config::~Tf_config() {
    platform::translator().remove(this);
    if (f_config == this) f_config = nullptr;
}

QWidget* Tf_config::buildPrinters() {
    auto* group = new QGroupBox(QStringLiteral("Printer  Config."), this);
    group->setObjectName(QStringLiteral("GroupPrinters"));
    group->setFont(ui::pixelFont(font(), 16, true));
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(6);
    // Read once, so every picker lists the printers installed when the dialog was built. A stored
    // value not among them leaves its picker with no selection (see reloadPrinters).
    const QStringList installed = QPrinterInfo::availablePrinterNames();
    int row = 0;
    for (const configedit::Printer& p : configedit::printers()) {
        auto* label = new QLabel(p.caption, group);
        label->setFont(ui::pixelFont(font(), 15, true));
        auto* combo = new QComboBox(group);
        combo->setObjectName(p.picker);
        combo->setFont(ui::pixelFont(font(), 15));
        combo->addItems(installed);
        combo->setMinimumHeight(40);
        combo->setMinimumWidth(170);
        auto* edit = new QLineEdit(group);
        edit->setObjectName(QStringLiteral("DBEdit") + p.column);
        edit->setFont(ui::pixelFont(font(), 15));
        edit->setMinimumHeight(40);
        edit->setMinimumWidth(150);
        // Pickers are kept by picker name and edits by column, the keys that reloadPrinters and
        // pickPrinter use to look them up.
        pickers[p.picker] = combo;
        printerEdits[p.column] = edit;
        // activated fires only on a user's choice, so reloadPrinters changing the index does not
        // write the setting back.
        connect(combo, &QComboBox::activated, this, [this, picker = p.picker] { pickPrinter(picker); });
        // The edit takes a printer or a folder that receives PDF files.
        connect(edit, &QLineEdit::editingFinished, this,
                [this, edit, column = p.column, caption = p.caption] {
                    // editingFinished also fires when focus leaves the edit and when Save All
                    // re-emits it, so an unchanged value writes nothing. On a failed write the
                    // widgets are refilled from the stored settings before the error is shown.
                    if (posmodule_.setting(column) == edit->text()) return;
                    const Outcome o =
                        configedit::setSetting(*posmodule_.CONFIGS, column, edit->text(), fieldName(caption));
                    if (!o) {
                        reloadPrinters();
                        ui::show(o);
                    }
                });
        grid->addWidget(label, row, 0);
        grid->addWidget(combo, row, 1);
        grid->addWidget(edit, row, 2);
        ++row;
    }
    auto* free = new QLabel(QStringLiteral("Free By Qty"), group);
    free->setFont(ui::pixelFont(font(), 15, true));
    DBEditFreeByQty = new QLineEdit(group);
    DBEditFreeByQty->setObjectName(QStringLiteral("DBEditFreeByQty"));
    DBEditFreeByQty->setMinimumHeight(40);
    connect(DBEditFreeByQty, &QLineEdit::editingFinished, this, [this] {
        // Same rule as the printer edits: only a changed value is written, and a failure restores
        // the shown values before the message.
        if (posmodule_.setting(QStringLiteral("FREEBYQTY")) == DBEditFreeByQty->text()) return;
        const Outcome o =
            configedit::setSetting(*posmodule_.CONFIGS, QStringLiteral("FREEBYQTY"), DBEditFreeByQty->text(),
                                   fieldName(QStringLiteral("Free By Qty")));
        if (!o) {
            reloadPrinters();
            ui::show(o);
        }
    });
    grid->addWidget(free, row, 0);
    // Spans the picker and edit columns of the printer rows.
    grid->addWidget(DBEditFreeByQty, row, 1, 1, 2);
    ++row;
    // The by-reference captures are used only while buildPrinters runs; the connection inside
    // takes column and caption by value, so it outlives this call. Each box takes the next row,
    // across all three columns.
    auto check = [&](const QString& caption, const char* name, const QString& column) {
        auto* box = new QCheckBox(caption, group);
        box->setObjectName(QString::fromLatin1(name));
        box->setFont(ui::pixelFont(font(), 16, true));
        box->setMinimumHeight(40);
        box->setProperty("finger", true);
        // A click writes True or False at once and shows the outcome, even when the stored value
        // was already the same.
        connect(box, &QCheckBox::clicked, this, [this, column, caption](bool on) {
            ui::show(configedit::setSetting(*posmodule_.CONFIGS, column,
                                            on ? QStringLiteral("True") : QStringLiteral("False"),
                                            fieldName(caption)));
        });
        grid->addWidget(box, row++, 0, 1, 3);
        return box;
    };
    CheckClosingRest =
        check(QStringLiteral("Simple Restaurent"), "CheckClosingRest", QStringLiteral("CLOSINGREST"));
    CheckFalet = check(QString::fromUtf8("سعر الفلت للكيلو"), "CheckFalet", QStringLiteral("FALET"));
    CheckVornix = check(QStringLiteral("Sales man Obl."), "CheckVornix", QStringLiteral("VORNIX"));
    // The edit column gets twice the spare width of the picker column. The row after the last
    // check box takes the spare height, so the rows stay packed at the top.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 2);
    grid->setRowStretch(row, 1);
    return group;
}

QWidget* Tf_config::buildHalls() {
    auto* panel = new QWidget(this);
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 6, 0, 0);
    auto* title = new QLabel(QStringLiteral("Halls"), panel);
    title->setFont(ui::pixelFont(font(), 16, true));
    GridZale = new QTableView(panel);
    GridZale->setObjectName(QStringLiteral("GridZale"));
    auto* model = new DatasetModel(posmodule_.ZALE, GridZale);
    model->setColumns({QStringLiteral("ID"), QStringLiteral("NAME")});
    model->setEditable(true);
    GridZale->setModel(model);
    GridZale->verticalHeader()->hide();
    GridZale->verticalHeader()->setDefaultSectionSize(40);
    GridZale->horizontalHeader()->setStretchLastSection(true);
    GridZale->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridZale->setSelectionMode(QAbstractItemView::SingleSelection);
    GridZale->setEditTriggers(QAbstractItemView::AllEditTriggers);
    GridZale->setMinimumHeight(220);
    // The selection model is fetched after setModel, which replaces it; a connection to the old
    // one would never fire.
    connect(GridZale->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) {
                try {
                    // Moves the dataset to the hall under the cursor; view rows start at 0 and
                    // record numbers at 1, so row 2 is record 3. A failure only goes to the log,
                    // since this runs on every cursor move.
                    if (i.isValid() && posmodule_.ZALE->isActive()) posmodule_.ZALE->setRecNo(i.row() + 1);
                } catch (const std::exception& e) {
                    qWarning() << "halls:" << e.what();
                }
            });
    HallAdd = new QPushButton(QStringLiteral("Add Hall"), panel);
    HallAdd->setObjectName(QStringLiteral("HallAdd"));
    HallDelete = new QPushButton(QStringLiteral("Delete Hall"), panel);
    HallDelete->setObjectName(QStringLiteral("HallDelete"));
    for (QPushButton* b : {HallAdd, HallDelete}) {
        b->setMinimumHeight(48);
        b->setAutoDefault(false);
    }
    connect(HallAdd, &QPushButton::clicked, this, &Tf_config::addHall);
    connect(HallDelete, &QPushButton::clicked, this, &Tf_config::deleteHall);
    // Widget shortcuts: Insert and Ctrl+Delete act only while the halls table has focus, so they
    // do not clash with editing elsewhere.
    connect(new QShortcut(QKeySequence(Qt::Key_Insert), GridZale, nullptr, nullptr, Qt::WidgetShortcut),
            &QShortcut::activated, this, &Tf_config::addHall);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete), GridZale, nullptr, nullptr,
                          Qt::WidgetShortcut),
            &QShortcut::activated, this, &Tf_config::deleteHall);
    auto* row = new QHBoxLayout;
    row->addWidget(title);
    row->addStretch();
    row->addWidget(HallAdd);
    row->addWidget(HallDelete);
    box->addLayout(row);
    box->addWidget(GridZale);
    return panel;
}

void Tf_config::addHall() {
    ui::show(attempt(QStringLiteral("The hall could not be added."), [&] {
        Dataset& halls = *posmodule_.ZALE;
        // The new ID is one more than the largest present, and at least 1: IDs 1, 2 and 5 give 6,
        // and no halls give 1.
        int64_t next = 1;
        for (int r = 0; r < halls.recordCount(); ++r)
            next = std::max(next, halls.valueAt(r, halls[QStringLiteral("ID")].index()).toInt() + 1);
        // Appended and posted with the ID and a name such as "Hall 6"; the view then looks for the
        // new hall at the last row.
        halls.append();
        halls[QStringLiteral("ID")].setValue(next);
        halls[QStringLiteral("NAME")].setValue(QStringLiteral("Hall %1").arg(next));
        halls.post();
        // The new hall's name is edited at once, on its own row.
        const QModelIndex name = GridZale->model()->index(halls.recordCount() - 1, 1);
        GridZale->setFocus();
        GridZale->setCurrentIndex(name);
        GridZale->edit(name);
    }));
}

void Tf_config::deleteHall() {
    // Nothing happens without a current cell. The dataset is moved to that row's record (row + 1)
    // before remove, so the removed hall is the one shown as current.
    const QModelIndex current = GridZale->currentIndex();
    if (!current.isValid()) return;
    ui::show(attempt(QStringLiteral("The hall could not be deleted."), [&] {
        posmodule_.ZALE->setRecNo(current.row() + 1);
        posmodule_.ZALE->remove();
    }));
}

QString Tf_config::fieldName(const QString& caption) const {
    // Translated caption with runs of whitespace collapsed and a trailing colon cut: "Invoice
    // Printer  : " becomes "Invoice Printer :" and then "Invoice Printer". The result is passed to
    // setSetting as the field's name.
    QString shown = platform::translator().tr(this, caption).simplified();
    if (shown.endsWith(u':')) shown = shown.chopped(1).trimmed();  // "Invoice Printer  : "
    return shown;
}

void Tf_config::reloadPrinters() {
    for (const configedit::Printer& p : configedit::printers()) {
        const QString value = posmodule_.setting(p.column);
        QComboBox* combo = pickers.value(p.picker);
        const QSignalBlocker block(combo);
        // findText gives -1 for a value not in the list, which clears the picker's selection while
        // the edit still shows the stored text. Blocking the combo's signals keeps the index
        // change from reaching any handler.
        combo->setCurrentIndex(combo->findText(value));
        printerEdits.value(p.column)->setText(value);
    }
    DBEditFreeByQty->setText(posmodule_.setting(QStringLiteral("FREEBYQTY")));
    // A check box is ticked only for the exact text True; any other stored value, empty included,
    // clears it.
    CheckClosingRest->setChecked(posmodule_.setting(QStringLiteral("CLOSINGREST")) == QLatin1String("True"));
    CheckFalet->setChecked(posmodule_.setting(QStringLiteral("FALET")) == QLatin1String("True"));
    CheckVornix->setChecked(posmodule_.setting(QStringLiteral("VORNIX")) == QLatin1String("True"));
}

void Tf_config::pickPrinter(const QString& picker) {
    // A picker name with no entry in configedit::printers() matches nothing and does nothing.
    for (const configedit::Printer& p : configedit::printers()) {
        if (p.picker != picker) continue;
        QComboBox* combo = pickers.value(picker);
        // A picker with nothing chosen writes nothing.
        if (combo->currentIndex() < 0) return;
        ui::show(configedit::setSetting(*posmodule_.CONFIGS, p.column, combo->currentText(),
                                        fieldName(p.caption)));
        // Refilling after the write puts the chosen printer into the matching edit, or the stored
        // value back after a failure.
        reloadPrinters();
        return;
    }
}

// Named handlers that each pass a fixed picker name to pickPrinter.
void Tf_config::cbkitchenChange() {
    pickPrinter(QStringLiteral("cbkitchen"));
}
void Tf_config::cbbarChange() {
    pickPrinter(QStringLiteral("cbbar"));
}
void Tf_config::cbcockChange() {
    pickPrinter(QStringLiteral("cbcock"));
}
void Tf_config::cbfastClick() {
    pickPrinter(QStringLiteral("cbfast"));
}
void Tf_config::cbovenChange() {
    pickPrinter(QStringLiteral("cboven"));
}
void Tf_config::cbbouchClick() {
    pickPrinter(QStringLiteral("cbbouch"));
}
void Tf_config::cbsnackClick() {
    pickPrinter(QStringLiteral("cbsnack"));
}
void Tf_config::CBCAFETERIAChange() {
    pickPrinter(QStringLiteral("CBCAFETERIA"));
}
void Tf_config::CBPATESSERIEChange() {
    pickPrinter(QStringLiteral("CBPATESSERIE"));
}
void Tf_config::CBPIZZAChange() {
    pickPrinter(QStringLiteral("CBPIZZA"));
}
void Tf_config::CBSHISHAZChange() {
    pickPrinter(QStringLiteral("CBSHISHAZ"));
}
void Tf_config::AHMPrinterCombo1Change() {
    pickPrinter(QStringLiteral("AHMPrinterCombo1"));
}
void Tf_config::cbinvoiceChange() {
    pickPrinter(QStringLiteral("cbinvoice"));
}

void Tf_config::RzBitBtn3Click() {
    ui::show(attempt(QStringLiteral("The printers could not be reset."),
                     [&] { configedit::resetPrinters(*posmodule_.CONFIGS); }));
    // The widgets are refilled whether or not the reset worked.
    reloadPrinters();
}

void Tf_config::RzBitBtn1Click() {
    // What is being typed counts.
    if (QWidget* focus = focusWidget()) {
        // F2 saves without moving focus, so the line edit being typed in is made to finish first,
        // and its value reaches CONFIGS before saveAll. The unchanged-value check in the handlers
        // makes a second finish harmless.
        if (auto* edit = qobject_cast<QLineEdit*>(focus)) emit edit->editingFinished();
    }
    if (!ui::show(configedit::saveAll(posmodule_))) return;  // stays open with the changes
    accept();
}

void Tf_config::RzBitBtn2Click() {
    // Hands the changes to configedit::cancelAll before closing. It calls QDialog::reject directly
    // because the override below calls back into this slot.
    configedit::cancelAll(posmodule_);
    QDialog::reject();
}

// Every reject, whatever its source, goes through RzBitBtn2Click, so cancelAll is never skipped.
void Tf_config::reject() {
    RzBitBtn2Click();
}
