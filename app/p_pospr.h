#pragma once
// The main window: the till's home screen and the launcher of every other
// screen. Closing it ends the program.

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/hotkeys.h"

class Dataset;
class QAction;
class QMenu;
class QTimer;
class Tposmodule;
class TouchKeyboard;

// --- what the launchers do, callable without the window -------------------
namespace pospr {

// A launcher shows when its setting reads yes (begins with T, t, Y or y).
bool launcherVisible(const QString& setting);

// "Restor Default View": removes the saved screen layouts of the working folder.
void restoreDefaultView();
inline const QStringList kLayoutFiles = {QStringLiteral("toush"), QStringLiteral("toushview"),
                                         QStringLiteral("toushcash"), QStringLiteral("MYTOUSH"),
                                         QStringLiteral("MYNOTES")};

// The language number in the first line of lang.inf; nothing when the file
// is missing or unreadable or the line is not a number.
std::optional<int> readLanguageFile();
// Rewrites lang.inf with the number. Throws std::runtime_error with the
// system's message when the file cannot be written.
void writeLanguageFile(int language);
// The dictionary: "poslumeria.mld" of the working folder, else the copy
// installed beside the program.
QString dictionaryPath();

// The plain rights check of the guarded launchers: the keypad's text must
// find a user of `users` (opened on "user_.db" when closed) whose `right` is
// exactly "True". `users` is closed afterwards.
bool askRight(Tposmodule& m, Dataset& users, const QString& right, bool blankLongText = false);

// The database tools (the repairs, the counter reset, the upgrade, the
// database window) are for a user whose maintenance right reads yes, the SQL
// console for one whose SQL right does; emptying the posted history asks
// the design right (data/maintenance).
inline const QString kMaintenanceRight = QStringLiteral("UMAINT");
inline const QString kSqlRight = QStringLiteral("USQL");
// The current user may run the database tools; otherwise says so. After a
// failed start, when nobody may be logged in, the keypad asks for the
// password of a user (found in `users`, opened and closed here) who holds the
// right; Cancel ends the check without a word.
bool mayMaintainDatabase(Tposmodule& m, Dataset& users);

// Change of user: the keypad comes back until a password (as typed or in
// its shifted form) finds a user, who becomes the current user. Gives up
// only when the users table is not open (nobody could ever be found).
QString changeUser(Tposmodule& m);

// Sends the contacts entered at the till up to the back office when the
// main window closes; a failure is shown (closing goes on).
void uploadTillContacts(Tposmodule& m);

// The report module's designer on its current report (said not to be
// available while the program has no report module).
void openReportDesigner(QWidget* parent);

// Tells the user that the screen `what` is not available yet.
void notAvailable(const QString& what);

}  // namespace pospr

class Tf_pospr : public QMainWindow {
    Q_OBJECT
public:
    explicit Tf_pospr(Tposmodule& module, QWidget* parent = nullptr);
    ~Tf_pospr() override;

    // Screens of later work. Each is empty until its screen exists; an
    // empty one tells the user the screen is not available yet.
    // The cash invoice for the current bill, its "SP" box unchecked and
    // Label2 "0", shown modally; true when the showing closed the bill.
    std::function<bool()> showCashInvoice;
    // The touch cash screen (multi-price when MILTIPRICE is not 0) with its
    // "Print" button hidden, shown modally; true when it ended with OK.
    std::function<bool(bool multiPrice)> showTouchCash;
    // The tables board, shown modally; a waiter sees it without its panel
    // RzPanel4 and its "Manage" button.
    std::function<void(bool waiter)> showTablesBoard;

    // The hot keys of the whole program, caught while the program runs.
    // `incomingCalls` is the incoming-call window F9 shows.
    void installHotKeys(QWidget* incomingCalls);
    platform::HotKeys AHMHotKeyHolder1;

    // Launchers shown or hidden from the settings (POSBAR, POSTOUSH, POSTOUCH).
    void applyLauncherVisibility();
    // Printer state, till name, user and logo from the data module.
    void refreshDisplay();

    // --- controls ---------------------------------------------------------
    QPushButton* btnbar = nullptr;           // "Invoice"
    QPushButton* btncash = nullptr;          // touch cash (picture)
    QPushButton* btnrest = nullptr;          // "Tables"
    QPushButton* AdvGlassButton3 = nullptr;  // "Settings"
    QPushButton* AdvGlassButton5 = nullptr;  // control panel (picture)
    QPushButton* AdvGlassButton8 = nullptr;  // change of user (picture)
    QPushButton* AdvGlassButton4 = nullptr;  // "Exit"
    QPushButton* AdvGlassButton2 = nullptr;  // "Zed"
    QPushButton* AdvGlassButton9 = nullptr;  // "Refresh Stock Only"
    QPushButton* RzBitBtn5 = nullptr;        // "Refresh ALl"
    QPushButton* RzBitBtn7 = nullptr;        // "Load Images"
    QPushButton* RzBitBtn6 = nullptr;        // "X : Print"
    QPushButton* RzBitBtn1 = nullptr;        // current detail report
    QPushButton* RzBitBtn3 = nullptr;        // chef detail
    QPushButton* RzBitBtn4 = nullptr;        // transfer to the back office
    QPushButton* RzBitBtn2 = nullptr;        // "Barcode Prn"
    QPushButton* RzBitBtn8 = nullptr;        // "Pos.exe"
    QLabel* Image2 = nullptr;                // "POS.jpg" or the built-in picture
    QLabel* DBImage1 = nullptr;              // the company logo
    QLabel* DBTextCashName = nullptr;        // CASHNAME
    QLabel* DBTextPrinter = nullptr;         // MYPRN
    QLabel* LabelUser = nullptr;             // the current user
    QLabel* RzMarqueeStatus1 = nullptr;      // the scrolling key help
    QLabel* RzClockStatus1 = nullptr;        // "dd/MMMM/yyyy hh:mm"
    QLabel* RzStatusPrinter = nullptr;       // MYPRN, second place
    QPushButton* RzFieldStatus1 = nullptr;   // "Minimize"
    QPushButton* RzFieldStatus2 = nullptr;   // "Ver. 2025"
    TouchKeyboard* ttt = nullptr;
    Dataset* touser = nullptr;  // this window's own users table, for password checks
    QMenu* PopupMenu1 = nullptr;

    // Menu items by caption.
    QAction* action(const QString& caption) const;

public slots:
    void btnbarClick();
    void btncashClick();
    void BarCash1Click();
    void btnrestClick();
    void AdvGlassButton3Click();
    void AdvGlassButton5Click();
    void AdvGlassButton8Click();
    void AdvGlassButton4Click();
    void AdvGlassButton2Click();  // "Zed"
    void RzBitBtn2Click();
    void RzBitBtn8Click();
    // Back office (p_pospr_backoffice.cpp).
    void TransferdatetoServer1Click();
    void AdvGlassButton9Click();  // "Refresh Stock Only"
    void RzBitBtn5Click();        // "Refresh ALl"
    void RzBitBtn7Click();        // "Load Images"
    void StockRefres1Click();     // "Stock Refresh" (F10)
    void CopyStock1Click();
    void F91Click();
    void Design1Click();
    void ExternalCompanies1Click();
    void ImportExportToFiles1Click();
    void Ftp1Click();
    void exit1Click();
    void Arabic1Click();
    void English1Click();
    void Portuguese1Click();
    void Frensh1Click();
    void RestorDefaultView1Click();
    void RzFieldStatus1Click();
    void RzFieldStatus2Click();
    // Database tools (p_pospr_dbtools.cpp).
    void Maintenance1Click();
    void MaintenanceOfNextnvoice1Click();
    void Upgradeto20181Click();
    void UpdatePerformance1Click();
    void DatabaseMaintenance1Click();
    void EmptyPosdata1Click();
    void showSqlConsole();
    // Day reports (p_pospr_reports.cpp).
    void PrintZReport1Click();
    void PrintDetailReport1Click();
    void PrintChefDetail1Click();
    void PrintOldZReport1Click();
    void PrintInvoiceByNo1Click();
    // Hot keys.
    void AHMHotKeyHolder1GlobalKeys0KeyDown();  // Ctrl+Alt+D: report designer
    void AHMHotKeyHolder1GlobalKeys3KeyDown();  // Ctrl+K: touch keyboard
    void AHMHotKeyHolder1GlobalKeys6KeyDown();  // Ctrl+Alt+Shift+S: SQL console

protected:
    void showEvent(QShowEvent* e) override;  // FormShow
    void closeEvent(QCloseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void FormCreate();
    void FormShow();
    void buildMenus();
    // Help, Language: rewrites lang.inf and translates at once.
    void setLanguage(int number);
    // Previews a day report (a dayreports::DayReport) behind its password.
    void previewDayReport(int which);

    Tposmodule& posmodule_;
    QWidget* incomingCalls_ = nullptr;
    QTimer* clock_ = nullptr;
};

extern Tf_pospr* f_pospr;
