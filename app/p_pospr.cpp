/*
 * Builds the till's main launcher window, Tf_pospr, together with the window-free helpers in
 * namespace pospr and the button pictures drawn in the anonymous namespace. The constructor lays
 * out the header, the sale launchers, the launcher grid and the status bar, then builds the menus,
 * connects each button to its slot, runs FormCreate and joins the translator. On a program-made
 * show, FormShow applies the launcher settings and loads the dictionary and the saved language.
 * The slots check a right, run a screen, then call refreshDisplay so the header follows any
 * change. The window shares posmodule_ and its touser with the rest of the till, and keeps its own
 * touser dataset for password prompts.
 */
#include "app/p_pospr.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QSaveFile>
#include <QShortcut>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "backoffice/launch.h"
#include "backoffice/refresh.h"
#include "backoffice/transfer.h"
#include "backoffice/zedclose.h"
#include "data/dataset.h"
#include "data/p_posmodule.h"
#include "data/users.h"
#include "exchange/p_ftp.h"
#include "exchange/p_impexp.h"
#include "platform/dateformat.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/translator.h"
#include "platform/windowtexts.h"
#include "restaurant/p_mytoush.h"
#include "restaurant/restaurantmap.h"
#include "sale/billsession.h"
#include "sale/cashinv_launch.h"
#include "sale/linecommands.h"
#include "sale/saleloops.h"
#include "sale/touchcash_launch.h"
#include "ui/fillscreen.h"
#include "ui/marquee.h"
#include "ui/p_config.h"
#include "ui/p_repmodule.h"
#include "ui/theme.h"
#include "ui/touchkeyboard.h"
#include "ui/windowkeys.h"

using db::Value;

// Set only by the first window constructed, because the constructor assigns it only while it is
// null. Only that window's destructor clears it, so a second window never takes its place.
Tf_pospr* f_pospr = nullptr;

namespace {

// The message shown by each refused right check in this file.
const QString kNoPermission = QStringLiteral("You dont Have permission!!!");
// Scrolling key help for the status bar. Its keys are bound in buildMenus (F1, F2, F10), by the
// F12 shortcut there, and by the Ctrl+Alt+D hot key in installHotKeys.
const QString kMarquee = QStringLiteral(
    "F10 :Stock Refresh  F12 :Z-Close F1:Current Zed  F2:Printer On/Off  Ctrl+Alt+D : Design report");
// The receipt printer's switch as the settings hold it.
const QStringList kPrinterStates = {platform::windowText("ON"), platform::windowText("OFF")};

// Language numbers as lang.inf holds them.
enum Language { English = 1, Arabic = 2, French = 3, Portuguese = 4 };

// ---------------------------------------------------------------------------
// Pictures of the buttons without captions

QPixmap canvas(int side) {
    // A transparent square, so that only the drawn shapes cover the button face; each picture
    // below starts from it.
    QPixmap pix(side, side);
    pix.fill(Qt::transparent);
    return pix;
}

// A touch screen showing item cards.
QPixmap touchPicture(int side) {
    QPixmap pix = canvas(side);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    // Every shape sits on a 16-unit grid scaled by u, so one drawing serves any side. At side 128
    // one unit is 8 pixels.
    const qreal u = side / 16.0;
    p.setPen(QPen(ui::theme::kDeep, u * 0.6));
    p.setBrush(ui::theme::kPanel);
    p.drawRoundedRect(QRectF(u, u * 2, u * 14, u * 10), u, u);
    p.drawRect(QRectF(u * 6.5, u * 12, u * 3, u * 1.5));
    p.drawRoundedRect(QRectF(u * 4, u * 13.5, u * 8, u * 1.2), u * 0.4, u * 0.4);
    const QColor cards[] = {ui::theme::kWarm, ui::theme::kGo,      ui::theme::kAccent,
                            ui::theme::kStop, ui::theme::kHeading, ui::theme::kMarker};
    p.setPen(Qt::NoPen);
    // Six cards in two rows of three: i % 3 picks the column and i / 3 the row, each step 4.1
    // units. Card i = 4 lands at x = 2.2 + 4.1 = 6.3 and y = 3.2 + 4.1 = 7.3 units.
    for (int i = 0; i < 6; ++i) {
        p.setBrush(cards[i]);
        p.drawRoundedRect(QRectF(u * (2.2 + (i % 3) * 4.1), u * (3.2 + (i / 3) * 4.1), u * 3.5, u * 3.5),
                          u * 0.5, u * 0.5);
    }
    return pix;
}

// Bars of a chart: the control panel.
QPixmap panelPicture(int side) {
    QPixmap pix = canvas(side);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal u = side / 16.0;
    p.setPen(QPen(ui::theme::kPanel, u * 0.7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(u * 2, u * 14), QPointF(u * 14.5, u * 14));
    p.drawLine(QPointF(u * 2, u * 14), QPointF(u * 2, u * 1.5));
    const qreal heights[] = {5, 9, 7, 11.5};
    const QColor colours[] = {ui::theme::kAccent, ui::theme::kGo, ui::theme::kMarker, ui::theme::kWarm};
    p.setPen(Qt::NoPen);
    // The bars stand on the x axis at 13.3 units, with top y = 13.3 - height. The tallest bar
    // (11.5) therefore tops out at 1.8 units, just below the y axis's end at 1.5.
    for (int i = 0; i < 4; ++i) {
        p.setBrush(colours[i]);
        p.drawRoundedRect(QRectF(u * (3.3 + i * 2.8), u * (13.3 - heights[i]), u * 2.1, u * heights[i]),
                          u * 0.3, u * 0.3);
    }
    return pix;
}

// A person with a turning arrow: the next user.
QPixmap userPicture(int side) {
    QPixmap pix = canvas(side);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal u = side / 16.0;
    p.setPen(Qt::NoPen);
    p.setBrush(ui::theme::kAccent);
    p.drawEllipse(QPointF(u * 7, u * 5), u * 2.8, u * 2.8);
    QPainterPath body;
    body.moveTo(u * 1.5, u * 15);
    // The shoulders are a cubic bulge, and closeSubpath draws the straight bottom edge back to the
    // start.
    body.cubicTo(u * 1.5, u * 9, u * 12.5, u * 9, u * 12.5, u * 15);
    body.closeSubpath();
    p.drawPath(body);
    p.setPen(QPen(ui::theme::kGo, u * 1.1, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree. The arc starts at 90° (its top) and sweeps 270°
    // anticlockwise, leaving the top-right quarter open. The arrowhead drawn next sits on the
    // arc's top point at (12.5, 1) units.
    p.drawArc(QRectF(u * 10, u * 1, u * 5, u * 5), 90 * 16, 270 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(ui::theme::kGo);
    QPainterPath head;
    head.moveTo(u * 12.5, u * 0.2);
    head.lineTo(u * 14.4, u * 1.0);
    head.lineTo(u * 12.5, u * 2.2);
    head.closeSubpath();
    p.drawPath(head);
    return pix;
}

// A gear: the settings.
QPixmap gearPicture(int side) {
    QPixmap pix = canvas(side);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal c = side / 2.0, r = side * 0.34;
    // Moving the origin to the centre makes each rotate() below turn about the gear's middle.
    p.translate(c, c);
    p.setPen(Qt::NoPen);
    p.setBrush(ui::theme::kLine);
    // Eight teeth, turned 45° after each one, so 8 × 45 = 360 returns the painter to its start.
    // Each tooth overlaps the body by 0.08 of the side, so no gap shows. The corner radius 2 is in
    // pixels and does not scale.
    for (int i = 0; i < 8; ++i) {
        p.drawRoundedRect(QRectF(-side * 0.07, -r - side * 0.12, side * 0.14, side * 0.2), 2, 2);
        p.rotate(45);
    }
    p.drawEllipse(QPointF(0, 0), r, r);
    // The small disc in the button colour reads as the hole of the gear.
    p.setBrush(ui::theme::kButton);
    p.drawEllipse(QPointF(0, 0), r * 0.42, r * 0.42);
    return pix;
}

// The built-in picture of Image2: a receipt coming out of a till.
QPixmap tillPicture(int side) {
    QPixmap pix = canvas(side);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal u = side / 16.0;
    p.setPen(Qt::NoPen);
    p.setBrush(ui::theme::kBase);
    p.drawRect(QRectF(u * 4.5, u * 0.8, u * 7, u * 8));
    p.setPen(QPen(ui::theme::kPressed, u * 0.5));
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(u * 5.5, u * (2.3 + i * 1.5)), QPointF(u * 10.5, u * (2.3 + i * 1.5)));
    p.setPen(Qt::NoPen);
    p.setBrush(ui::theme::kMarker);
    // The till body is painted after the paper and covers its lower part: the paper ends at 8.8
    // units and the body starts at 7.5.
    p.drawRoundedRect(QRectF(u * 1.5, u * 7.5, u * 13, u * 7.5), u, u);
    p.setBrush(ui::theme::kWarm);
    p.drawRect(QRectF(u * 3.5, u * 7.5, u * 9, u * 1));
    p.setBrush(ui::theme::kPanel);
    // Six keys in two rows of three, laid out the same way as the cards in touchPicture.
    for (int i = 0; i < 6; ++i)
        p.drawRoundedRect(QRectF(u * (3 + (i % 3) * 3.7), u * (10 + (i / 3) * 2.2), u * 2.6, u * 1.5),
                          u * 0.3, u * 0.3);
    return pix;
}

// Opens a dataset on a local table file when it is closed.
void openLocalTable(Tposmodule& m, Dataset& ds, const QString& file) {
    // A dataset that is already open keeps whatever connection it has. The callers close it after
    // use, so the next call connects it again.
    if (ds.isActive()) return;
    ds.setConnection(&m.local(file));
    ds.open();
}

}  // namespace

// ---------------------------------------------------------------------------
// Launchers without the window

namespace pospr {

// A launcher shows only when its setting reads as yes to users::isYes.
bool launcherVisible(const QString& setting) {
    return users::isYes(setting);
}

// After a normal start, the right is read from the logged-in user in m.touser with no prompt.
// After a failed start, the local user_.db is opened and the keypad asks for a password, which
// users::authorise checks. Cancelling the keypad returns false with no message, and a read error
// is shown and also gives false.
bool mayMaintainDatabase(Tposmodule& m, Dataset& users) {
    if (!m.startFailed()) {
        if (users::hasRight(*m.touser, kMaintenanceRight, users::Reading::YesNo)) return true;
        ui::dialogs().message(kNoPermission);
        return false;
    }
    bool granted = false;
    try {
        openLocalTable(m, users, QStringLiteral("user_.db"));
        if (const auto typed = ui::dialogs().keypad()) {
            granted = users::authorise(users, *typed).hasRight(kMaintenanceRight, users::Reading::YesNo);
            if (!granted) ui::dialogs().message(kNoPermission);
        }
    } catch (const std::exception& e) {
        ui::show(Outcome::failed(QStringLiteral("The users could not be read."), e));
    }
    // The dataset is closed even after an exception, so it does not stay open on the local file.
    users.close();
    return granted;
}

// Used wherever a launcher's screen function or module is missing.
void notAvailable(const QString& what) {
    ui::dialogs().message(QStringLiteral("\"%1\" is not available yet.").arg(what));
}

void openReportDesigner(QWidget* parent) {
    // repmodule is a global; when it is null the user is told that Design is not there, instead of
    // the call failing.
    if (!repmodule) {
        notAvailable(QStringLiteral("Design"));
        return;
    }
    repmodule->design(parent);
}

void uploadTillContacts(Tposmodule& m) {
    ui::show(backoffice::uploadTillContacts(m));
}

void restoreDefaultView() {
    // Each saved layout file in kLayoutFiles is removed from the local folder. QFile::remove only
    // returns false for a file that is already gone, so the loop goes on past it.
    for (const QString& name : kLayoutFiles) QFile::remove(platform::localFile(name));
}

std::optional<int> readLanguageFile() {
    // No language chosen yet: the till speaks the dictionary's default.
    if (!QFileInfo::exists(platform::localFile(QStringLiteral("lang.inf")))) return std::nullopt;
    try {
        bool ok = false;
        const int n = platform::readFirstLine(QStringLiteral("lang.inf")).toInt(&ok);
        // Only a first line that converts fully to an int counts: "2" gives 2 (Arabic), while "2x"
        // or an empty line falls through to nullopt.
        if (ok) return n;
    } catch (const std::exception& e) {
        qWarning() << "lang.inf could not be read:" << e.what();
    }
    return std::nullopt;
}

void writeLanguageFile(int language) {
    QSaveFile f(platform::localFile(QStringLiteral("lang.inf")));
    // QSaveFile writes to a temporary file and replaces lang.inf only on commit(), so a failed
    // write leaves the old choice whole. The number is written with CRLF, for example 3 becomes
    // "3\r\n". Any failure throws its error text, which setLanguage shows.
    if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray::number(language) + "\r\n") < 0 || !f.commit())
        throw std::runtime_error(f.errorString().toStdString());
}

QString dictionaryPath() {
    // The copy in the local folder wins, then the one beside the executable. When neither exists
    // the local path is returned, so the translator always gets a path.
    const QString here = platform::localFile(QStringLiteral("poslumeria.mld"));
    if (QFileInfo::exists(here)) return here;
    const QString installed = QCoreApplication::applicationDirPath() + QStringLiteral("/poslumeria.mld");
    return QFileInfo::exists(installed) ? installed : here;
}

// Unlike mayMaintainDatabase, this always prompts on the keypad and checks the typed text against
// user_.db. Cancel and read errors (which are only logged) both give false, and the table is
// closed on every path.
bool askRight(Tposmodule& m, Dataset& table, const QString& right, bool blankLongText) {
    bool granted = false;
    try {
        openLocalTable(m, table, QStringLiteral("user_.db"));
        if (const auto typed = ui::dialogs().keypad()) {
            QString text = *typed;
            // With blankLongText, more than 20 typed characters become a single space before the
            // check; for example, a 21-character entry is checked as " ".
            if (blankLongText && text.size() > 20) text = QStringLiteral(" ");
            granted = users::checkRight(table, text, right);
        }
    } catch (const std::exception& e) {
        qWarning() << "rights check:" << e.what();
    }
    table.close();
    return granted;
}

QString changeUser(Tposmodule& m) {
    for (;;) {
        // Cancel does not end the change: somebody has to log in.
        QString typed = ui::dialogs().keypad().value_or(QString());
        // The same rule as askRight's blankLongText: more than 20 characters are checked as a
        // single space.
        if (typed.size() > 20) typed = QStringLiteral(" ");
        const QString name = m.findUserByPassword(typed);
        if (!name.isEmpty()) {
            m.CurrentUserName = name;
            return name;
        }
        // The loop ends without a user only when the module's user dataset is not open.
        // CurrentUserName then keeps its old value and the empty string is returned.
        if (!m.touser->isActive()) return QString();
    }
}

}  // namespace pospr

// ---------------------------------------------------------------------------
// The window

Tf_pospr::Tf_pospr(Tposmodule& module, QWidget* parent) : QMainWindow(parent), posmodule_(module) {
    setObjectName(QStringLiteral("f_pospr"));
    // Each of the three screen functions is checked for emptiness by its click handler, so
    // clearing one turns its launcher into a "not available" message.
    showTouchCash = [this](bool multiPrice) { return showTouchCashScreen(posmodule_, this, multiPrice); };
    showCashInvoice = [this] { return showCashInvoiceScreen(posmodule_, this); };
    showTablesBoard = [this](bool) { restaurant::showTablesBoard(posmodule_, this); };
    setWindowTitle(QStringLiteral("-"));
    // The window has no title bar: minimising is done by the Minimize button in the status bar,
    // and quitting by Exit.
    setWindowFlag(Qt::FramelessWindowHint);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    auto* page = new QVBoxLayout(central);
    page->setContentsMargins(18, 12, 18, 12);
    page->setSpacing(14);

    // Header: the picture, the till's name with the user and printer, the logo.
    auto* header = new QHBoxLayout;
    // The drawn till picture is shown until FormCreate replaces it with POS.jpg, when that file
    // loads.
    Image2 = new QLabel(central);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setFixedSize(110, 110);
    Image2->setScaledContents(true);
    Image2->setPixmap(tillPicture(110));
    // Holds the company logo, which refreshDisplay sets.
    DBImage1 = new QLabel(central);
    DBImage1->setObjectName(QStringLiteral("DBImage1"));
    DBImage1->setFixedSize(110, 110);
    DBImage1->setScaledContents(true);
    auto* titles = new QVBoxLayout;
    DBTextCashName = new QLabel(central);
    DBTextCashName->setObjectName(QStringLiteral("DBTextCashName"));
    LabelUser = new QLabel(central);
    LabelUser->setObjectName(QStringLiteral("LabelUser"));
    DBTextPrinter = new QLabel(central);
    DBTextPrinter->setObjectName(QStringLiteral("DBTextPrinter"));
    for (QLabel* l : {DBTextCashName, LabelUser, DBTextPrinter}) {
        l->setAlignment(Qt::AlignCenter);
        // These labels are flagged with translate = false because their texts come from settings
        // and the user, not from captions.
        l->setProperty("translate", false);
        titles->addWidget(l);
    }
    header->addWidget(Image2);
    header->addLayout(titles, 1);
    header->addWidget(DBImage1);
    page->addLayout(header);

    // Each button gets its member name as objectName. The Expanding policy lets the buttons of a
    // row share the spare width and height.
    auto button = [&](const char* name, const QString& caption, int height) {
        auto* b = new QPushButton(caption, central);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumHeight(height);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        return b;
    };

    // The sale launchers.
    auto* sale = new QHBoxLayout;
    sale->setSpacing(18);
    btnbar = button("btnbar", QStringLiteral("Invoice"), 170);
    btncash = button("btncash", QString(), 170);
    // The Touch Cash launcher has no caption; its icon and the tooltip name it.
    btncash->setIcon(QIcon(touchPicture(128)));
    btncash->setIconSize(QSize(128, 128));
    btncash->setToolTip(QStringLiteral("Touch Cash"));
    btnrest = button("btnrest", QStringLiteral("Tables"), 170);
    for (QPushButton* b : {btnbar, btncash, btnrest}) sale->addWidget(b);
    // With stretch 3 for the sale row against 4 for the grid, the sale row gets three sevenths of
    // the spare height.
    page->addLayout(sale, 3);

    // The other launchers.
    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    AdvGlassButton2 = button("AdvGlassButton2", QStringLiteral("Zed"), 64);
    RzBitBtn6 = button("RzBitBtn6", QStringLiteral("X : Print"), 64);
    RzBitBtn1 = button("RzBitBtn1", QStringLiteral("Print Current Detail Report"), 64);
    RzBitBtn3 = button("RzBitBtn3", QStringLiteral("Print Chef Detail"), 64);
    RzBitBtn4 = button("RzBitBtn4", QStringLiteral("Transfer data to Server"), 64);
    AdvGlassButton9 = button("AdvGlassButton9", QStringLiteral("Refresh Stock Only"), 64);
    RzBitBtn5 = button("RzBitBtn5", QStringLiteral("Refresh ALl"), 64);
    RzBitBtn7 = button("RzBitBtn7", QStringLiteral("Load Images"), 64);
    RzBitBtn2 = button("RzBitBtn2", QStringLiteral("Barcode Prn"), 64);
    RzBitBtn8 = button("RzBitBtn8", QStringLiteral("Pos.exe"), 64);
    AdvGlassButton3 = button("AdvGlassButton3", QStringLiteral("Settings"), 64);
    AdvGlassButton3->setIcon(QIcon(gearPicture(40)));
    AdvGlassButton3->setIconSize(QSize(40, 40));
    AdvGlassButton5 = button("AdvGlassButton5", QString(), 64);
    AdvGlassButton5->setIcon(QIcon(panelPicture(48)));
    AdvGlassButton5->setIconSize(QSize(48, 48));
    AdvGlassButton5->setToolTip(QStringLiteral("Control Panel"));
    AdvGlassButton8 = button("AdvGlassButton8", QString(), 64);
    AdvGlassButton8->setIcon(QIcon(userPicture(48)));
    AdvGlassButton8->setIconSize(QSize(48, 48));
    AdvGlassButton8->setToolTip(QStringLiteral("Change User"));
    AdvGlassButton4 = button("AdvGlassButton4", QStringLiteral("Exit"), 64);
    // The day's reports first; the detail report's long caption takes two columns.
    const QList<QPushButton*> rows[] = {
        {AdvGlassButton2, RzBitBtn6, RzBitBtn1, RzBitBtn3},
        {RzBitBtn4, AdvGlassButton9, RzBitBtn5, RzBitBtn7, RzBitBtn2},
        {RzBitBtn8, AdvGlassButton3, AdvGlassButton5, AdvGlassButton8, AdvGlassButton4}};
    // Column positions are counted per row. In row 0, Zed takes column 0, X column 1, the detail
    // report columns 2–3 and Chef column 4, so each of the three rows fills columns 0–4.
    for (int r = 0; r < 3; ++r) {
        int column = 0;
        for (QPushButton* b : rows[r]) {
            const int span = b == RzBitBtn1 ? 2 : 1;
            grid->addWidget(b, r, column, 1, span);
            column += span;
        }
    }
    // Equal stretch keeps the five columns the same width.
    for (int c = 0; c < 5; ++c) grid->setColumnStretch(c, 1);
    page->addLayout(grid, 4);
    setCentralWidget(central);

    // Status bar: key help, printer, clock, "Minimize", "Ver. 2025".
    RzMarqueeStatus1 = new ui::Marquee(statusBar());
    RzMarqueeStatus1->setObjectName(QStringLiteral("RzMarqueeStatus1"));
    RzMarqueeStatus1->setText(kMarquee);
    RzStatusPrinter = new QLabel(statusBar());
    RzStatusPrinter->setObjectName(QStringLiteral("RzStatusPrinter"));
    RzClockStatus1 = new QLabel(statusBar());
    RzClockStatus1->setObjectName(QStringLiteral("RzClockStatus1"));
    for (QLabel* l : {RzStatusPrinter, RzClockStatus1}) l->setProperty("translate", false);
    RzFieldStatus1 = new QPushButton(QStringLiteral("Minimize"), statusBar());
    RzFieldStatus1->setObjectName(QStringLiteral("RzFieldStatus1"));
    RzFieldStatus2 = new QPushButton(QStringLiteral("Ver. 2025"), statusBar());
    RzFieldStatus2->setObjectName(QStringLiteral("RzFieldStatus2"));
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(RzMarqueeStatus1, 1);
    statusBar()->addPermanentWidget(RzStatusPrinter);
    statusBar()->addPermanentWidget(RzClockStatus1);
    statusBar()->addPermanentWidget(RzFieldStatus1);
    statusBar()->addPermanentWidget(RzFieldStatus2);
    // The clock ticks once a second. tick() formats the time with the translator's locale, so
    // month names follow the language. The first direct call fills the label before the first
    // timeout.
    clock_ = new QTimer(this);
    auto tick = [this] {
        RzClockStatus1->setText(platform::translator().locale(this).toString(
            QDateTime::currentDateTime(), QStringLiteral("dd/MMMM/yyyy hh:mm")));
    };
    connect(clock_, &QTimer::timeout, this, tick);
    tick();
    clock_->start(1000);

    // The touch keyboard stays hidden until the Ctrl+K hot key pops it up.
    ttt = new TouchKeyboard(this);
    ttt->hide();
    // The window's own user dataset on table user_. askRight and mayMaintainDatabase open it and
    // close it after use. The module's touser is used for the rights that need no prompt.
    touser = new Dataset(QStringLiteral("touser"), this);
    touser->setTableName(QStringLiteral("user_"));

    buildMenus();

    connect(btnbar, &QPushButton::clicked, this, &Tf_pospr::btnbarClick);
    connect(btncash, &QPushButton::clicked, this, &Tf_pospr::btncashClick);
    connect(btnrest, &QPushButton::clicked, this, &Tf_pospr::btnrestClick);
    connect(AdvGlassButton3, &QPushButton::clicked, this, &Tf_pospr::AdvGlassButton3Click);
    connect(AdvGlassButton5, &QPushButton::clicked, this, &Tf_pospr::AdvGlassButton5Click);
    connect(AdvGlassButton8, &QPushButton::clicked, this, &Tf_pospr::AdvGlassButton8Click);
    connect(AdvGlassButton4, &QPushButton::clicked, this, &Tf_pospr::AdvGlassButton4Click);
    connect(AdvGlassButton2, &QPushButton::clicked, this, &Tf_pospr::AdvGlassButton2Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &Tf_pospr::RzBitBtn2Click);
    connect(RzBitBtn6, &QPushButton::clicked, this, &Tf_pospr::PrintZReport1Click);
    connect(RzBitBtn1, &QPushButton::clicked, this, &Tf_pospr::PrintDetailReport1Click);
    connect(RzBitBtn3, &QPushButton::clicked, this, &Tf_pospr::PrintChefDetail1Click);
    connect(RzBitBtn4, &QPushButton::clicked, this, &Tf_pospr::TransferdatetoServer1Click);
    connect(AdvGlassButton9, &QPushButton::clicked, this, &Tf_pospr::AdvGlassButton9Click);
    connect(RzBitBtn5, &QPushButton::clicked, this, &Tf_pospr::RzBitBtn5Click);
    connect(RzBitBtn7, &QPushButton::clicked, this, &Tf_pospr::RzBitBtn7Click);
    connect(RzBitBtn8, &QPushButton::clicked, this, &Tf_pospr::RzBitBtn8Click);
    connect(RzFieldStatus1, &QPushButton::clicked, this, &Tf_pospr::RzFieldStatus1Click);
    connect(RzFieldStatus2, &QPushButton::clicked, this, &Tf_pospr::RzFieldStatus2Click);

    // FormCreate needs the labels built above, since it fills them through refreshDisplay.
    FormCreate();
    platform::translator().add(this);
    // The date in the language's month names from the change on.
    connect(&platform::translator(), &platform::Translator::languageChanged, this, tick);
    tick();
    // A language change also refreshes the printer line, so its ON/OFF and "Printer" words follow
    // the language.
    connect(&platform::translator(), &platform::Translator::languageChanged, this, &Tf_pospr::refreshDisplay);
    // Only the first window becomes the global one.
    if (!f_pospr) f_pospr = this;
}

Tf_pospr::~Tf_pospr() {
    // The global hot keys are removed before the window's parts go, since their handlers use this
    // window. The window is also removed from the translator, so it no longer reaches this window
    // after it is destroyed.
    AHMHotKeyHolder1.uninstall();
    platform::translator().remove(this);
    if (f_pospr == this) f_pospr = nullptr;
}

void Tf_pospr::buildMenus() {
    // A menu action whose objectName is its caption, which action() searches by. With
    // WindowShortcut, its keys fire only while this window is active.
    auto item = [this](QMenu* menu, const QString& caption, auto slot, QList<QKeySequence> keys = {}) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(caption);
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        if (!keys.isEmpty()) addAction(a);  // keys work while the menu is closed
        connect(a, &QAction::triggered, this, slot);
        return a;
    };

    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("suiMainMenu1"));
    QMenu* reports = bar->addMenu(QStringLiteral("Reports"));
    item(reports, QStringLiteral("X : Print Current Z- Report  F1"), &Tf_pospr::PrintZReport1Click);
    item(reports, QStringLiteral("Print Current Detail Report"), &Tf_pospr::PrintDetailReport1Click);
    item(reports, QStringLiteral("Print Chef Detail"), &Tf_pospr::PrintChefDetail1Click);
    item(reports, QStringLiteral("Print Old Z-Report"), &Tf_pospr::PrintOldZReport1Click);
    item(reports, QStringLiteral("Print Invoice By No"), &Tf_pospr::PrintInvoiceByNo1Click);

    QMenu* utilities = bar->addMenu(QStringLiteral("Utilities"));
    item(utilities, QStringLiteral("Transfer data to Server"), &Tf_pospr::TransferdatetoServer1Click);
    item(utilities, QStringLiteral("Copy Stock"), &Tf_pospr::CopyStock1Click);
    utilities->addSeparator();
    // The database tools repair, renumber, upgrade or take the database
    // away from the till: only a user with the maintenance right runs them.
    auto tool = [this](void (Tf_pospr::*slot)()) {
        return [this, slot] {
            if (pospr::mayMaintainDatabase(posmodule_, *touser)) (this->*slot)();
        };
    };
    item(utilities, QStringLiteral("Maintenance Of Next Invoice"),
         tool(&Tf_pospr::MaintenanceOfNextnvoice1Click));
    item(utilities, QStringLiteral("Maintenance With New SN"), tool(&Tf_pospr::Maintenance1Click));
    item(utilities, QStringLiteral("Upgrade to 2023"), tool(&Tf_pospr::Upgradeto20181Click));
    item(utilities, QStringLiteral("Update Performance"), tool(&Tf_pospr::UpdatePerformance1Click));
    item(utilities, QStringLiteral("Database Maintenance"), tool(&Tf_pospr::DatabaseMaintenance1Click));
    utilities->addSeparator();
    item(utilities, QStringLiteral("External Companies"), &Tf_pospr::ExternalCompanies1Click);
    item(utilities, QStringLiteral("Import/Export To Files"), &Tf_pospr::ImportExportToFiles1Click,
         {QKeySequence(Qt::Key_F11)});
    item(utilities, QStringLiteral("Ftp"), &Tf_pospr::Ftp1Click);
    // A hidden entry with an empty handler; action() can still find it by its caption.
    item(utilities, QStringLiteral("Restaurent Configuration"), [] {})->setVisible(false);
    utilities->addSeparator();
    item(utilities, QStringLiteral("Exit"), &Tf_pospr::exit1Click);
    // F12 is the Zed's key here; on the other screens it is theirs.
    connect(new QShortcut(QKeySequence(Qt::Key_F12), this), &QShortcut::activated, this,
            &Tf_pospr::AdvGlassButton2Click);

    QMenu* help = bar->addMenu(QStringLiteral("Help"));
    QMenu* language = help->addMenu(QStringLiteral("Language"));
    item(language, QStringLiteral("Arabic"), &Tf_pospr::Arabic1Click);
    item(language, QStringLiteral("English"), &Tf_pospr::English1Click);
    item(language, QStringLiteral("Portuguese"), &Tf_pospr::Portuguese1Click);
    item(language, QStringLiteral("Frensh"), &Tf_pospr::Frensh1Click);
    item(help, QStringLiteral("Empty Pos data"), &Tf_pospr::EmptyPosdata1Click);
    item(help, QStringLiteral("Restor Default View"), &Tf_pospr::RestorDefaultView1Click);

    // Opened at the cursor by contextMenuEvent. Its keyed entries are also added to the window, so
    // Enter, F1, F2 and F10 work without opening it.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    item(PopupMenu1, QStringLiteral("Bar Cash"), &Tf_pospr::BarCash1Click,
         {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    item(PopupMenu1, QStringLiteral("Printer On/Off"), &Tf_pospr::F91Click, {QKeySequence(Qt::Key_F2)});
    item(PopupMenu1, QStringLiteral("Design"), &Tf_pospr::Design1Click);
    item(PopupMenu1, QStringLiteral("Stock Refresh"), &Tf_pospr::StockRefres1Click,
         {QKeySequence(Qt::Key_F10)});
    item(PopupMenu1, QStringLiteral("X-Printing"), &Tf_pospr::PrintZReport1Click, {QKeySequence(Qt::Key_F1)});
}

QAction* Tf_pospr::action(const QString& caption) const {
    // findChildren searches recursively, so actions in the menu bar's menus and in the popup are
    // found too. The first action whose objectName equals the caption is returned, or null.
    for (QAction* a : findChildren<QAction*>())
        if (a->objectName() == caption) return a;
    return nullptr;
}

void Tf_pospr::contextMenuEvent(QContextMenuEvent* e) {
    PopupMenu1->exec(e->globalPos());
}

void Tf_pospr::installHotKeys(QWidget* incomingCalls) {
    // Kept for F9, which brings this window forward.
    incomingCalls_ = incomingCalls;
    auto& keys = AHMHotKeyHolder1;
    keys.add(Qt::CTRL | Qt::ALT | Qt::Key_D, [this] { AHMHotKeyHolder1GlobalKeys0KeyDown(); });
    // Keys added without a handler get no command from this window.
    keys.add(Qt::ALT | Qt::Key_F4);
    keys.add(Qt::CTRL | Qt::ALT | Qt::Key_Delete);
    keys.add(Qt::CTRL | Qt::Key_K, [this] { AHMHotKeyHolder1GlobalKeys3KeyDown(); });
    keys.add(QKeyCombination(Qt::Key_F12));
    keys.add(QKeyCombination(Qt::Key_F9), [this] {
        // With no incoming-calls window given, F9 does nothing.
        if (!incomingCalls_) return;
        incomingCalls_->show();
        incomingCalls_->raise();
        incomingCalls_->activateWindow();
    });
    keys.add(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_S, [this] { AHMHotKeyHolder1GlobalKeys6KeyDown(); });
    // A key the open screen binds itself (the sale screens' F9 "Void", the
    // table bill's F12 "Hardware Cash open") does that screen's command.
    keys.setWindowBinds(ui::receiverWindowBindsKey);
    keys.install();
}

// ---------------------------------------------------------------------------
// Creation and showing

void Tf_pospr::FormCreate() {
    try {
        // A date format that fails to apply is only logged, so the window still builds.
        platform::applyDateFormat();
    } catch (const std::exception& e) {
        qWarning() << "date format:" << e.what();
    }
    const QString picture = platform::localFile(QStringLiteral("POS.jpg"));
    QPixmap pix;
    // A missing or unreadable POS.jpg keeps the drawn till picture.
    if (QFileInfo::exists(picture) && pix.load(picture)) Image2->setPixmap(pix);
    refreshDisplay();
}

// Settings and the user name are read again on each call. Slots call this after anything that may
// change the till name, the printer state, the user or the language.
void Tf_pospr::refreshDisplay() {
    const QString prn = posmodule_.setting(QStringLiteral("MYPRN"));
    DBTextCashName->setText(posmodule_.setting(QStringLiteral("CASHNAME")));
    // The switch's state as a word of the language.
    const QString state = kPrinterStates.contains(prn) ? platform::translator().tr(prn) : prn;
    const QString printer =
        platform::translator().tr(QStringLiteral("Printer")) + QStringLiteral(": ") + state;
    DBTextPrinter->setText(printer);
    RzStatusPrinter->setText(printer);
    LabelUser->setText(posmodule_.CurrentUserName);
    QPixmap logo;
    try {
        Dataset& company = *posmodule_.tocomp;
        // A closed or empty company table leaves the logo null, as does a LOGO field whose blob
        // loadFromData cannot read.
        if (company.isActive() && !company.isEmpty()) {
            company.first();
            if (const Field* f = company.findField(QStringLiteral("LOGO")))
                logo.loadFromData(f->value().toBlob());
        }
    } catch (const std::exception& e) {
        qWarning() << "company logo:" << e.what();
    }
    // Without a logo its place stays empty, so the till's name stays centred.
    DBImage1->setPixmap(logo);
}

void Tf_pospr::applyLauncherVisibility() {
    // POSBAR controls Invoice, POSTOUSH controls Touch Cash and POSTOUCH controls Tables.
    btnbar->setVisible(pospr::launcherVisible(posmodule_.setting(QStringLiteral("POSBAR"))));
    btncash->setVisible(pospr::launcherVisible(posmodule_.setting(QStringLiteral("POSTOUSH"))));
    btnrest->setVisible(pospr::launcherVisible(posmodule_.setting(QStringLiteral("POSTOUCH"))));
}

void Tf_pospr::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Spontaneous shows come from the window system, such as restoring from the taskbar. FormShow
    // runs only when the program itself shows the window, so a restore does not reset focus or the
    // language.
    if (!e->spontaneous()) FormShow();
}

void Tf_pospr::FormShow() {
    applyLauncherVisibility();
    // isHidden reflects what applyLauncherVisibility just set, whatever the parent's state. Focus
    // goes to the first shown sale launcher, so Enter or Space works at once.
    if (!btnbar->isHidden())
        btnbar->setFocus();
    else if (!btncash->isHidden())
        btncash->setFocus();
    platform::Translator& tr = platform::translator();
    // The dictionary is set before the language, so the saved language is looked up in the current
    // file. With no usable lang.inf the language is left as it was.
    tr.setDictionaryFile(pospr::dictionaryPath());
    if (const auto language = pospr::readLanguageFile()) tr.setLanguage(*language);
}

void Tf_pospr::closeEvent(QCloseEvent* e) {
    // An upload failure is only logged; the close is accepted in every case.
    try {
        pospr::uploadTillContacts(posmodule_);
    } catch (const std::exception& ex) {
        qWarning() << "contact upload:" << ex.what();
    }
    e->accept();
}

// ---------------------------------------------------------------------------
// Launchers

void Tf_pospr::btnbarClick() {
    // When the Invoice launcher is turned off by settings, a direct call does nothing.
    if (btnbar->isHidden()) return;
    if (!showCashInvoice) {
        pospr::notAvailable(QStringLiteral("Invoice"));
        return;
    }
    // freeCashInvoiceScreen runs only after the invoice loop returns.
    sale::runCashInvoiceLoop(posmodule_, showCashInvoice);
    freeCashInvoiceScreen();
}

void Tf_pospr::btncashClick() {
    if (!showTouchCash) {
        pospr::notAvailable(QStringLiteral("Touch Cash"));
        return;
    }
    sale::runTouchCash(posmodule_, showTouchCash);
}

void Tf_pospr::BarCash1Click() {
    // Enter opens Invoice when its launcher is shown, otherwise Touch Cash.
    if (!btnbar->isHidden())
        btnbarClick();
    else
        btncashClick();
}

void Tf_pospr::btnrestClick() {
    sale::showEveryBill(posmodule_);
    // The contact is cleared before the board opens.
    posmodule_.CurrentContactId = 0;
    const Field* all =
        posmodule_.touser->isActive() ? posmodule_.touser->findField(QStringLiteral("ALLTABLE")) : nullptr;
    // waiter is true only when the module's user is open, has an ALLTABLE field, and that field
    // reads exactly "NO". A missing field or a closed dataset gives false.
    const bool waiter = all && all->asString() == QLatin1String("NO");
    if (showTablesBoard) {
        try {
            showTablesBoard(waiter);
        } catch (const std::exception& e) {
            ui::show(Outcome::failed(QStringLiteral("The tables board stopped on an error."), e));
        }
    } else {
        pospr::notAvailable(QStringLiteral("Tables"));
    }
    // The board's "Log Off" may have let another user in.
    refreshDisplay();
    // The launcher window is brought back maximised after the board closes.
    showMaximized();
}

void Tf_pospr::AdvGlassButton3Click() {
    // The settings dialog needs the possett right, checked against a password typed on the keypad.
    if (!pospr::askRight(posmodule_, *touser, QStringLiteral("possett"))) return;
    Tf_config(posmodule_, this).exec();
    // The dialog may change POSBAR, POSTOUSH or POSTOUCH, so the launchers are shown or hidden
    // again.
    applyLauncherVisibility();
    // A new till name or printer state shows at once.
    refreshDisplay();
}

void Tf_pospr::AdvGlassButton5Click() {
    // true: more than 20 typed characters are checked as a single space.
    if (!pospr::askRight(posmodule_, *touser, QStringLiteral("POSCONFIGS"), true)) return;
    backoffice::showControlPanel(posmodule_, this);
}

void Tf_pospr::RzBitBtn2Click() {
    if (!pospr::askRight(posmodule_, *touser, QStringLiteral("POSREPORT"))) return;
    backoffice::showLabelPrinting(posmodule_, this);
}

void Tf_pospr::AdvGlassButton8Click() {
    // The returned name is not used; refreshDisplay reads CurrentUserName, which changeUser sets
    // only on a match.
    pospr::changeUser(posmodule_);
    refreshDisplay();
}

// "Zed": the end-of-day close. A closed day ends the program; a posting
// that failed is followed by the repair of the open day.
void Tf_pospr::AdvGlassButton2Click() {
    zed::Hooks hooks;
    // A transfer that fails keeps the day in the posting tables for the
    // next one; the cashier is told how it went before the program ends.
    hooks.transfer = [this] {
        QString note;
        const Outcome o = backoffice::transferToServer(posmodule_, &note);
        backoffice::reportTransfer(o, note, true);
    };
    hooks.exportSales = [this] { runCloseExport(posmodule_); };
    hooks.ftpWindow = [this] { Ftp1Click(); };
    // Null when there is no report module.
    report::Report* zReport = repmodule ? &repmodule->frxReport1 : nullptr;
    switch (zed::run(posmodule_, *touser, zReport, hooks)) {
        case zed::Result::Closed:
            close();
            break;
        case zed::Result::PostingFailed:
            // The repair runs directly, not through the maintenance-right wrapper that the menu
            // entry uses.
            Maintenance1Click();
            break;
        case zed::Result::Exported:
        case zed::Result::Stopped:
            break;
    }
}

void Tf_pospr::AdvGlassButton4Click() {
    ui::Question q;
    q.kind = QStringLiteral("confirm");
    q.text = QStringLiteral("Are you sure To exit???");
    q.icon = ui::Icon::Warning;
    q.choices = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    // Only OK closes the window; closeEvent then uploads the contacts.
    if (ui::dialogs().ask(q).accepted) close();
}

void Tf_pospr::exit1Click() {
    close();
}

void Tf_pospr::RzBitBtn8Click() {
    const QString program = platform::localFile(QStringLiteral("pos.exe"));
    // pos.exe is taken from the local folder and started detached in the working folder, so the
    // till does not wait for it. Only a failed start is reported.
    if (!QProcess::startDetached(program, {}, platform::workingFolder()))
        ui::dialogs().message(QStringLiteral("pos.exe could not be started."), ui::Icon::Warning);
}

void Tf_pospr::F91Click() {
    // After the printer switch is flipped, the header and status bar show the new state.
    sale::switchPrinter(posmodule_);
    refreshDisplay();
}

void Tf_pospr::Design1Click() {
    // The right is read from the logged-in user with no prompt; the Ctrl+Alt+D hot key comes here
    // too.
    if (users::hasRight(*posmodule_.touser, QStringLiteral("UDESIGN"), users::Reading::YesNo))
        pospr::openReportDesigner(this);
    else
        ui::dialogs().message(kNoPermission);
}

void Tf_pospr::ExternalCompanies1Click() {
    if (!users::hasRight(*posmodule_.touser, QStringLiteral("POSCONFIGS"), users::Reading::YesNo)) {
        ui::dialogs().message(kNoPermission);
        return;
    }
    backoffice::showExternalCompanies(posmodule_, this);
}

void Tf_pospr::ImportExportToFiles1Click() {
    // A non-null f_impexp means an import/export window is already open, so no second one is made.
    if (f_impexp) return;
    Tf_impexp window(posmodule_, this);
    window.exec();
}

void Tf_pospr::Ftp1Click() {
    if (f_ftp) return;
    Tf_ftp window(posmodule_, this);
    // The window is shown modally only when ready() is true; otherwise it is destroyed unshown.
    if (window.ready()) window.exec();
}

void Tf_pospr::setLanguage(int number) {
    try {
        // The file is written first. If that fails, the running language is left unchanged, so the
        // screen and lang.inf never disagree.
        pospr::writeLanguageFile(number);
    } catch (const std::exception& e) {
        ui::dialogs().message(QString::fromUtf8(e.what()), ui::Icon::Error);
        return;
    }
    platform::translator().setLanguage(number);
}

void Tf_pospr::Arabic1Click() {
    setLanguage(Arabic);
}
void Tf_pospr::English1Click() {
    setLanguage(English);
}
void Tf_pospr::Portuguese1Click() {
    setLanguage(Portuguese);
}
void Tf_pospr::Frensh1Click() {
    setLanguage(French);
}

void Tf_pospr::RestorDefaultView1Click() {
    pospr::restoreDefaultView();
}

void Tf_pospr::RzFieldStatus1Click() {
    showMinimized();
}

void Tf_pospr::RzFieldStatus2Click() {
    // Built afresh at every opening: the map shows the tables as they are now.
    TRestaurantMapForm map(posmodule_, this);
    // The map is sized to the screen before exec() shows it modally.
    ui::fillScreen(map, this);
    map.exec();
}

// ---------------------------------------------------------------------------
// Hot keys

void Tf_pospr::AHMHotKeyHolder1GlobalKeys0KeyDown() {
    Design1Click();
}

void Tf_pospr::AHMHotKeyHolder1GlobalKeys3KeyDown() {
    // Ctrl+K pops up the touch keyboard made in the constructor.
    ttt->popUp();
}

void Tf_pospr::AHMHotKeyHolder1GlobalKeys6KeyDown() {
    // Two gates guard the console: the SQL right on the logged-in user, then a PIN that must equal
    // the database password.
    if (!users::hasRight(*posmodule_.touser, pospr::kSqlRight, users::Reading::YesNo)) {
        ui::dialogs().message(kNoPermission);
        return;
    }
    // The question stands in the box itself (no window manager shows a
    // title) and the PIN is masked.
    const auto pin = ui::dialogs().password(QStringLiteral("Enter Pin Code "));
    // A cancelled PIN box returns with no message.
    if (!pin) return;
    if (*pin != posmodule_.databasePassword()) {
        ui::dialogs().message(QStringLiteral("Wrong Code "));
        return;
    }
    showSqlConsole();
}
