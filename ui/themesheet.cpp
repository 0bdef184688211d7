// The one application style sheet. Colours are written as roles (@ink,
// @paper, ...) and filled in from theme.h; a window's rules are scoped by its
// object name or by its "look" property, so nothing of a dark screen reaches
// the dialogs it opens.

#include <QHash>
#include <QRegularExpression>

#include "ui/theme.h"

namespace ui::theme {

namespace {

// Rules every window shares.
const char* const kCommon = R"(
QDialog, QMessageBox, QInputDialog { background: @paper; }
QDialog QLabel, QMessageBox QLabel { color: @ink; }
QMessageBox QPushButton, QInputDialog QPushButton, QDialogButtonBox QPushButton { min-width: 96px; min-height: 40px; }
QInputDialog QLineEdit { min-height: 36px; }
QToolTip { color: @ink; background: @note; border: 1px solid @line; }
QDialog[look="framed"] { border: 2px solid @line; }
QDialog QLabel#dialogCaption[band="true"] { background: @heading; color: @base; font-size: 17px; font-weight: bold; padding: 6px 12px; }
QDialog#F_SELprice QRadioButton::indicator { width: 28px; height: 28px; }
QLabel[tone="quiet"] { color: @line; }
QLabel[tone="section"] { background: @button; color: @ink; padding-left: 6px; }
QCheckBox[finger="true"]::indicator { width: 30px; height: 30px; }
QTabWidget[finger="true"] QTabBar::tab { min-height: 44px; min-width: 220px; }
QAbstractScrollArea[finger="true"] QScrollBar:vertical { width: 24px; }
QAbstractScrollArea[finger="true"] QScrollBar:horizontal { height: 24px; }
QPushButton[key="weight"] { background: @note; }
QPushButton[ringing="true"] { background: @stop; color: @base; }
)";

// The main window: a dark ground, light launchers, coloured main commands,
// and a status bar whose keys read as keys.
const char* const kMainWindow = R"(
QWidget#central { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @screen, stop:1 @deep); }
QWidget#central QLabel { color: @paper; }
QWidget#central QLabel#DBTextCashName { font-size: 34px; font-weight: bold; }
QWidget#central QLabel#LabelUser, QWidget#central QLabel#DBTextPrinter { font-size: 17px; color: @dimink; }
QWidget#central QPushButton { color: @ink; font-size: 17px; font-weight: bold; border: 1px solid @line; border-radius: 12px;
  background: @button; padding: 6px 10px; }
QWidget#central QPushButton:pressed { background: @pressed; }
QWidget#central QPushButton:focus { border: 3px solid @marker; }
QWidget#central QPushButton#btnbar, QWidget#central QPushButton#btncash, QWidget#central QPushButton#btnrest { font-size: 26px; border-radius: 18px; }
QWidget#central QPushButton#btnbar { background: @go; color: @base; }
QWidget#central QPushButton#btncash { background: @accent; color: @base; }
QWidget#central QPushButton#btnrest { background: @warm; color: @base; }
QWidget#central QPushButton#AdvGlassButton4 { background: @stop; color: @base; }
QWidget#central QPushButton#AdvGlassButton2 { background: @heading; color: @base; }
QMainWindow#f_pospr QStatusBar { background: @deep; color: @paper; }
QMainWindow#f_pospr QStatusBar QLabel { color: @paper; font-size: 14px; }
QMainWindow#f_pospr QStatusBar QPushButton { font-size: 13px; padding: 2px 10px; border-radius: 6px; border: 1px solid @dimink;
  background: @command; color: @base; }
QMainWindow#f_pospr QStatusBar QPushButton:pressed { background: @accent; }
QMainWindow#f_pospr QStatusBar QPushButton:focus { border: 2px solid @marker; }
QMainWindow#f_pospr > QMenuBar { background: @paper; color: @ink; font-size: 15px; }
QMainWindow#f_pospr QMenu { font-size: 15px; }
)";

// The touch sale screens: the line column, the item cards, the category
// tiles, the bill strip, the keypads, the commands and the status bar.
const char* const kTouch = R"(
QFrame[look="lineList"] { background: @panel; border-radius: 4px; }
QFrame[look="lineList"] QLineEdit#e_bar { padding: 3px; border: 2px solid @accent; border-radius: 4px; background: @base; color: @ink; }
QFrame[look="lineList"] QPushButton#RzBitBtn24 { border: 1px solid @ink; border-radius: 6px; background: @button; color: @ink; }
QFrame[look="lineList"] QPushButton#RzBitBtn24:pressed { background: @pressed; }
QFrame[look="lineList"] QTableView { background: @base; color: @ink; gridline-color: @button;
  selection-background-color: @accent; selection-color: @base; }
QFrame[look="lineList"] QHeaderView::section { background: @ink; color: @base; padding: 2px 3px; border: none; font-weight: bold; }
QFrame[look="lineList"] QScrollBar:vertical { background: @button; }
QFrame[look="lineList"] QScrollBar::handle:vertical { background: @dimink; border-radius: 3px; min-height: 24px; }
QFrame[look="lineList"] QScrollBar::add-line:vertical, QFrame[look="lineList"] QScrollBar::sub-line:vertical { height: 0; }
QFrame[look="lineList"] QFrame#ttttFooter { background: @button; }
QFrame[look="lineList"] QFrame#ttttFooter QLabel { color: @ink; padding: 1px 4px; }
QFrame[look="lineList"] QLabel#mylqty { color: @base; }
QFrame[look="lineList"] QLabel#lvat { color: @figurered:light; }
QFrame[look="lineList"] QLabel#unitsCaption, QFrame[look="lineList"] QLabel#vatCaption, QFrame[look="lineList"] QLabel#totalCaption { color: @dimink; }
QFrame[look="lineList"] QLabel#ltotal { background: @deep; color: @figurered; padding: 2px 8px; border-radius: 4px; }
QFrame[look="lineList"] QFrame#RzPanel8 { background: @deep; border-radius: 4px; }
QFrame[look="lineList"] QFrame#RzPanel8 QLabel, QFrame[look="lineList"] QFrame#RzPanel8 QCheckBox { color: @base; }
QFrame[look="lineList"] QLabel#printerCaption { color: @dimink; }
QFrame[look="lineList"] QLabel#lname { color: @marker; }
QFrame[look="lineList"] QLabel#lqty[pending="true"] { background: @warning; color: @base; border-radius: 4px; }
QWidget[look="itemCards"] QListView#s { background: @gridalt; border: none; border-radius: 4px; }
QWidget[look="itemCards"] QLabel#noItems { color: @line; }
QWidget[look="itemCards"] QScrollBar:vertical { background: @button; }
QWidget[look="itemCards"] QScrollBar::handle:vertical { background: @dimink; border-radius: 3px; min-height: 24px; }
QWidget[look="itemCards"] QScrollBar::add-line:vertical, QWidget[look="itemCards"] QScrollBar::sub-line:vertical { height: 0; }
QWidget[look="navigator"] QPushButton { border: 1px solid @ink; border-radius: 6px; background: @button; color: @ink; }
QWidget[look="navigator"] QPushButton:pressed { background: @pressed; }
QScrollArea[look="tiles"] { border: none; background: transparent; }
QScrollArea[look="tiles"] QWidget#tiles { background: @screen; }
QWidget[look="billStrip"] QWidget#billStrip { background: @screen; }
QWidget[look="billStrip"] QScrollArea { border: none; background: transparent; }
QWidget[look="billStrip"] QPushButton[current="true"] { background: @warning; color: @base; border: 1px solid @ink; border-radius: 6px; }
QWidget[look="billStrip"] QPushButton[current="false"] { background: @base; color: @warning; border: 1px solid @ink; border-radius: 6px; }
QFrame[look="keypad"] QPushButton, QFrame[look="grams"] QPushButton { border: 1px solid @ink; border-radius: 6px; background: @button; color: @ink; }
QFrame[look="keypad"] QPushButton:pressed, QFrame[look="grams"] QPushButton:pressed { background: @pressed; }
QFrame[look="keypad"] QPushButton:disabled, QFrame[look="grams"] QPushButton:disabled { color: @line; background: @pressed; }
QFrame[look="keypad"] QPushButton#RzBitBtn2 { background: @stop; }
QFrame[look="keypad"] QPushButton#RzBitBtn16 { background: @marker; }
QFrame[look="grams"] QPushButton { background: @note; }
QWidget[look="commands"] QPushButton { border: 1px solid @ink; border-radius: 6px; background: @command; color: @base; }
QWidget[look="commands"] QPushButton:pressed { background: @deep; }
QWidget[look="commands"] QPushButton:disabled { color: @dimink; background: @panel; }
QWidget[look="commands"] QPushButton#RzBitBtn6 { background: @go; }
QWidget[look="commands"] QPushButton#RzBitBtn6:pressed { background: @deep; }
QWidget[look="commands"] QPushButton#RzBitBtn8 { background: @stop; }
QComboBox#Cbprice { background: @base; color: @ink; padding: 2px 4px; }
QComboBox#Cbprice QAbstractItemView { background: @base; color: @ink; }
QStatusBar[look="touchStatus"] { background: @ink; }
QStatusBar[look="touchStatus"]::item { border: none; }
QStatusBar[look="touchStatus"] QLabel { color: @paper; padding: 0 8px; }
QStatusBar[look="touchStatus"] QLabel#us { color: @figurered; }
QStatusBar[look="touchStatus"] QLabel#sbCaps:disabled, QStatusBar[look="touchStatus"] QLabel#sbNum:disabled { color: @dimink; }
QWidget[look="cashScreen"] { background-color: @screen; }
QWidget[look="cashScreen"] QLabel[role="caption"] { color: @dimink; }
QWidget[look="cashScreen"] QLabel[role="value"], QWidget[look="cashScreen"] QCheckBox#cbsp, QWidget[look="cashScreen"] QLabel#statusText { color: @paper; font-weight: bold; }
QWidget[look="cashScreen"] QLabel#lineInfo { background: @deep; color: @marker; font-size: 22px; font-weight: bold; }
QWidget[look="cashScreen"] QLabel#billTotal { color: @figurered; background: @deep; font-weight: bold; }
QWidget[look="cashScreen"] QLabel#im1 { background: @deep; }
QWidget[look="cashScreen"] QTableView#RzDBGrid1 { background: @paper; color: @ink; font-size: 16px; }
QWidget[look="keyboard"] { background: @deep; }
QWidget[look="keyboard"] QPushButton { background: @paper; color: @ink; border: 1px solid @line; border-radius: 6px; font-size: 18px; font-weight: bold; }
QWidget[look="keyboard"] QPushButton:pressed { background: @pressed; }
QWidget[look="keyboard"] QPushButton[modifier="true"] { background: @stop; color: @base; }
QWidget[look="keyboard"] QPushButton[modifier="true"]:checked { border: 4px solid @marker; }
)";

// The tables board and the mobile orders: dark, with light keys and a red total.
const char* const kRestaurant = R"(
QFrame[look="board"] { background: @screen; }
QFrame[look="board"] QFrame#topBar QPushButton { border: 1px solid @ink; border-radius: 6px; background: @command; color: @base; }
QFrame[look="board"] QFrame#topBar QPushButton:pressed { background: @deep; }
QFrame[look="board"] QFrame#topBar QPushButton:checked { background: @marker; color: @ink; }
QFrame[look="board"] QFrame#topBar QPushButton#RzBitBtn3 { background: @stop; }
QFrame[look="board"] QFrame#topBar QScrollArea, QFrame[look="board"] QFrame#topBar QWidget#qt_scrollarea_viewport, QFrame[look="board"] QFrame#topBar QFrame#DBCtrlGrid1 { background: transparent; }
QFrame[look="board"] QFrame#RzPanel4 { background: @panel; }
QFrame[look="board"] QFrame#RzPanel4 QPushButton { border: 1px solid @ink; border-radius: 6px; background: @command; color: @base; }
QFrame[look="board"] QFrame#RzPanel4 QPushButton:pressed { background: @deep; }
QFrame[look="board"] QFrame#RzPanel4 QPushButton:disabled { background: @panel; border: none; }
QFrame[look="board"] QFrame#RzPanel4 QPushButton#RzBitBtn5 { background: @go; }
QFrame[look="board"] QFrame#RzPanel4 QPushButton[ringing="true"] { background: @stop; }
QFrame[look="board"] QFrame#RzPanel4 QPushButton#Label1 { background: @deep; border: none; color: @figurered; }
QFrame[look="board"] QFrame#RzPanel4 QListView { background: @screen; border: 1px solid @ink; color: @base; }
QFrame[look="board"] QFrame#RzPanel5 QListView { border: none; }
QFrame[look="board"] QFrame#RzPanel5 QLabel { color: @base; }
QFrame[look="board"] QFrame#RzPanel3 { background: @ink; }
QFrame[look="board"] QFrame#RzPanel3 QLabel { color: @paper; }
QFrame[look="board"] QFrame#RzPanel3 QLabel#countPanel { color: @base; }
QFrame[look="board"] QFrame#RzPanel3 QLabel#totalPanel { color: @figurered; }
QFrame[look="board"] QFrame#RzPanel3 QPushButton { border: 1px solid @deep; border-radius: 6px; background: @command; color: @base; padding: 2px 12px; }
QFrame[look="board"] QFrame#RzPanel3 QPushButton:pressed { background: @deep; }
QDialog#f_mob { background: @screen; }
QDialog#f_mob QPushButton#Label1 { background: transparent; border: none; color: @figurered; }
QDialog#f_mob QPushButton#RzBitBtn3 { border: 1px solid @ink; border-radius: 6px; background: @stop; color: @base; }
QDialog#f_mob QLabel#lastResult { color: @base; }
QDialog#f_mob QListView { background: @panel; border: none; }
)";

// The light forms: lists and searches, settings and database tools, the
// item card, the customer book, help, the back office and the exchange.
const char* const kForms = R"(
QDialog[look="list"] { background: @paper; }
QDialog[look="list"] QLineEdit { background: @base; color: @ink; border: 2px solid @line; border-radius: 4px; padding: 0 8px; }
QDialog[look="list"] QLineEdit:focus { border-color: @accent; }
QDialog[look="list"] QPushButton { background: @button; color: @ink; border: 1px solid @line; border-radius: 8px; padding: 0 14px; }
QDialog[look="list"] QPushButton:pressed { background: @pressed; }
QDialog[look="list"] QPushButton#RzBitBtn2, QDialog[look="list"] QPushButton#RzBitBtn3 { background: @go; color: @base; border-color: @ink; }
QDialog[look="list"] QTableView { background: @base; color: @ink; alternate-background-color: @gridalt;
  selection-background-color: @accent; selection-color: @base; gridline-color: @button; }
QDialog[look="list"] QHeaderView::section { background: @heading; color: @base; padding: 4px; border: none; border-right: 1px solid @line; }
QDialog[look="list"] QLabel { color: @ink; }

QDialog[look="tool"] { background: @paper; }
QDialog[look="tool"] QLabel, QDialog[look="tool"] QCheckBox, QDialog[look="tool"] QGroupBox { color: @ink; }
QDialog[look="tool"] QLineEdit, QDialog[look="tool"] QComboBox, QDialog[look="tool"] QPlainTextEdit,
QDialog[look="tool"] QTableView, QDialog[look="tool"] QCheckBox { font-size: 16px; color: @ink; }
QDialog[look="tool"] QLineEdit, QDialog[look="tool"] QComboBox { min-height: 34px; }
QDialog[look="tool"] QPushButton:disabled { color: @line; background: @button; border-color: @pressed; }
QDialog[look="tool"] QScrollBar:vertical { width: 24px; }
QDialog[look="tool"] QScrollBar:horizontal { height: 24px; }
QDialog#f_validate QLabel#myl { background: @deep; padding: 4px 10px; }
QDialog#f_validate QLabel#myl[good="true"] { color: @go:light; }
QDialog#f_validate QLabel#myl[good="false"] { color: @figurered; }

QDialog#f_formula QListWidget#grid { background: @gridalt; }
QDialog#f_formula QListWidget#grid::item { color: @warning; border-bottom: 1px solid @pressed; }
QDialog#f_formula QListWidget#grid::item:selected { color: @warning; background: @note; border: 3px solid @marker; }
QDialog#f_mynotes QListWidget#grid { background: @gridalt; }
QDialog#f_mynotes QListWidget#grid::item { background: @base; color: @ink; border: 1px solid @line; margin: 2px; }
QDialog#f_mynotes QListWidget#grid::item:selected { background: @note; color: @ink; border: 2px solid @marker; }
QDialog#f_mychef QListWidget#cards { background: @heading; }
QDialog#f_mychef QListWidget#cards::item:selected { color: @ink; background: @note; border: 3px solid @marker; }
QDialog#f_mycompany QLabel#Label2 { color: @warning; }
QWidget#ReportDesigner QWidget#problems[bad="true"] { color: @warning; }

QDialog#f_passdlg QFrame#Panel1 { background: @deep; border: 2px solid @dimink; border-radius: 18px; }
QDialog#f_passdlg QLabel#Label1 { color: @base; }
QDialog#f_passdlg QLineEdit#Password { background: @base; color: @ink; border: 2px solid @dimink; border-radius: 8px; padding: 4px 12px; }
QDialog#f_passdlg QPushButton { background: @button; color: @ink; border: 1px solid @line; border-radius: 12px; }
QDialog#f_passdlg QPushButton:pressed { background: @pressed; }
QDialog#f_passdlg QPushButton#ButtonOK { background: @go; color: @base; }
QDialog#f_passdlg QPushButton#ButtonCancel { background: @stop; color: @base; }

QDialog[look="contacts"] { background: @paper; }
QDialog[look="contacts"] QLabel { color: @ink; }
QDialog[look="contacts"] QLineEdit { background: @base; color: @ink; border: 1px solid @line; border-radius: 4px; padding: 0 6px; }
QDialog[look="contacts"] QLineEdit:focus { border: 2px solid @accent; }
QDialog[look="contacts"] QLineEdit#Edit1 { color: @warning; font-weight: bold; }
QDialog[look="contacts"] QPushButton { background: @button; color: @ink; border: 1px solid @line; border-radius: 8px; padding: 0 8px; }
QDialog[look="contacts"] QPushButton:pressed { background: @pressed; }
QDialog[look="contacts"] QPushButton:focus { border: 2px solid @accent; }
QDialog[look="contacts"] QPushButton#BitBtn1 { background: @go; color: @base; border-color: @ink; }
QDialog[look="contacts"] QPushButton#RzBitBtn5, QDialog[look="contacts"] QPushButton#RzBitBtn1 { background: @accent; color: @base; border-color: @ink; }
QDialog[look="contacts"] QPushButton#TelBtn { background: transparent; border: none; text-align: left; }
QDialog[look="contacts"] QLabel#pointsLabel, QDialog[look="contacts"] QLabel#amountLabel { color: @heading; }
QDialog[look="contacts"] QLabel#lqty { color: @warning; }
QDialog[look="contacts"] QTreeWidget { background: @base; color: @ink; alternate-background-color: @gridalt; }
QDialog[look="contacts"] QHeaderView::section { background: @heading; color: @base; padding: 4px; border: none; }

QDialog#f_item { background: @paper; }
QDialog#f_item QLabel { color: @ink; }
QDialog#f_item QLabel#category { background: @heading; color: @base; padding: 6px; }
QDialog#f_item QSpinBox::up-button, QDialog#f_item QSpinBox::down-button { width: 36px; }
QDialog#f_item QLineEdit, QDialog#f_item QComboBox, QDialog#f_item QSpinBox { background: @base; color: @ink; border: 1px solid @line;
  border-radius: 4px; padding: 0 6px; min-height: 40px; }
QDialog#f_item QComboBox QAbstractItemView { background: @base; color: @ink; selection-background-color: @accent; }
QDialog#f_item QPushButton { background: @button; color: @ink; border: 1px solid @line; border-radius: 8px; padding: 0 14px; }
QDialog#f_item QPushButton#RzBitBtn1 { background: @go; color: @base; border-color: @ink; }

QDialog#f_helpdesk { background: @paper; }
QDialog#f_helpdesk QFrame#frame { background: @paper; border: 2px solid @heading; }
QDialog#f_helpdesk QPushButton { background: @button; color: @ink; border: 1px solid @line; border-radius: 8px; }
QDialog#f_helpdesk QPushButton:pressed { background: @pressed; }
QDialog#f_helpdesk QPushButton#RzBitBtn1 { background: @go; color: @base; border-color: @ink; }
QDialog#f_helpdesk QPushButton#fcImageBtn1 { background: @warm; color: @base; border-color: @ink; }
QDialog#f_helpdesk QPushButton#RzBitBtn2 { background: @accent; color: @base; border-color: @ink; }
QDialog#f_helpdesk QLabel { color: @ink; }
QDialog#f_helpdesk QLineEdit { background: @base; color: @ink; border: 1px solid @line; border-radius: 4px; padding: 0 6px; }
QDialog#f_helpdesk QLineEdit#Edit3 { color: @warning; background: @base; }
QDialog#f_helpdesk QLineEdit#Edit2 { background: @gridalt; }
QDialog#f_helpdesk QLineEdit[active="true"] { border: 3px solid @accent; background: @note; }

QDialog[look="office"] { background: @paper; }
QDialog[look="office"] QLabel { color: @ink; }
QDialog[look="office"] QLineEdit, QDialog[look="office"] QDateEdit { border: 1px solid @line; border-radius: 6px; background: @base; color: @ink; padding: 0 8px; }
QDialog[look="office"] QLineEdit:focus, QDialog[look="office"] QDateEdit:focus { border: 2px solid @accent; }
QDialog[look="office"] QPushButton { font-weight: bold; color: @ink; border: 1px solid @line; border-radius: 8px; background: @button; }
QDialog[look="office"] QPushButton:pressed, QDialog[look="office"] QPushButton:checked { background: @pressed; }
QDialog[look="office"] QPushButton:focus { border: 3px solid @marker; }
QDialog[look="office"] QTableView, QDialog[look="office"] QTreeView, QDialog[look="office"] QListWidget { background: @base; color: @ink;
  alternate-background-color: @gridalt; gridline-color: @button; selection-background-color: @accent; selection-color: @base; }
QDialog[look="office"] QListWidget::item:selected { background: @accent; color: @base; }
QDialog[look="office"] QHeaderView::section { font-weight: bold; padding: 6px; color: @ink; background: @button; border: 0; border-right: 1px solid @pressed; }
QDialog[look="office"] QTabWidget::pane { border: 1px solid @pressed; background: @gridalt; }
QDialog[look="office"] QTabBar::tab { font-weight: bold; color: @ink; background: @button; border: 1px solid @pressed; }
QDialog[look="office"] QTabBar::tab:selected { background: @base; color: @heading; }
QDialog[look="office"] QListView { border: 1px solid @pressed; }
QDialog#f_control QLabel { font-size: 16px; }
QDialog#f_control QLabel#title { font-size: 22px; font-weight: bold; }
QDialog#f_control QLineEdit, QDialog#f_control QDateEdit { font-size: 18px; min-height: 44px; }
QDialog#f_control QLineEdit#RzDBEdit1 { font-size: 20px; font-weight: bold; color: @warning; background: @note; }
QDialog#f_control QPushButton { font-size: 16px; min-height: 48px; padding: 0 14px; }
QDialog#f_control QPushButton#Rzexit { background: @stop; color: @base; }
QDialog#f_control QPushButton#RzBitBtn1 { color: @warning; }
QDialog#f_control QTabBar::tab { font-size: 17px; min-width: 190px; min-height: 44px; padding: 0 16px; }
QDialog#f_control QTableView { font-size: 16px; }
QDialog#f_control QListView { background: @button; }
QDialog#f_control QHeaderView::section { font-size: 14px; }
QDialog#f_barprn QLabel { font-size: 17px; }
QDialog#f_barprn QLineEdit { font-size: 19px; min-height: 44px; }
QDialog#f_barprn QPushButton { font-size: 16px; min-height: 52px; padding: 0 12px; }
QDialog#f_barprn QTableView { font-size: 17px; }
QDialog#f_barprn QHeaderView::section { font-size: 15px; }
QDialog#f_cube QLabel, QDialog#f_cubevalues QLabel { font-size: 15px; }
QDialog#f_cube QLabel[role="title"] { font-size: 14px; font-weight: bold; color: @heading; }
QDialog#f_cube QLineEdit { font-size: 16px; min-height: 40px; padding: 0 6px; }
QDialog#f_cube QPushButton, QDialog#f_cubevalues QPushButton { font-size: 15px; min-height: 46px; padding: 0 10px; }
QDialog#f_cube QPushButton#btnExit { background: @stop; color: @base; }
QDialog#f_cube QPushButton#btnDelete { min-height: 44px; font-size: 15px; }
QDialog#f_cube QListWidget, QDialog#f_cubevalues QListWidget { font-size: 15px; border: 1px solid @pressed; }
QDialog#f_cube QListWidget::item, QDialog#f_cubevalues QListWidget::item { min-height: 34px; }
QDialog#f_cube QTreeView { font-size: 15px; }
QDialog#f_cube QTreeView::item { min-height: 30px; }
QDialog#f_cube QHeaderView::section { font-size: 14px; }
QDialog#f_cube QTabBar::tab { font-size: 16px; min-width: 140px; min-height: 42px; }
QWidget#PreviewWindow QPushButton { font-size: 14px; font-weight: bold; padding: 0 6px; }
QDialog#f_ftp QGroupBox, QDialog#f_ftp QLabel, QDialog#f_impexp QLabel, QDialog#f_impexp QCheckBox { color: @ink; }
QDialog#f_ftp QGroupBox { font-weight: bold; }
QDialog#f_impexp QCheckBox#CheckBox1::indicator { width: 32px; height: 32px; }
)";

// Turns a sheet written with role tokens into text Qt can parse. It copies the text between tokens
// unchanged and puts each token's colour, as a "#rrggbb" name, in its place. Matches are walked
// left to right, so every rule, selector and brace keeps its order, and text with no token comes
// back exactly as it went in. Because `sheet` is a local copy, the string views made below stay
// valid until the call returns. Example: "QLabel { color: @ink; }" becomes "QLabel { color:
// #1b222b; }".
QString fill(QString sheet) {
    // The role names as the sheets spell them, each tied to the theme.h constant of that role. As
    // a function-local static, the table is built once, on the first call, and shared by every
    // later call. A new role used in a sheet needs an entry here. Its name must be in lower-case
    // letters only, because the token pattern below matches no digits, capitals or underscores. A
    // name spelt differently from its entry is not found and falls back as described below. The
    // keys are distinct, so each token maps to exactly one colour.
    static const QHash<QString, QColor> roles = {{QStringLiteral("ink"), kInk},
                                                 {QStringLiteral("paper"), kPaper},
                                                 {QStringLiteral("base"), kBase},
                                                 {QStringLiteral("gridalt"), kGridAlt},
                                                 {QStringLiteral("line"), kLine},
                                                 {QStringLiteral("button"), kButton},
                                                 {QStringLiteral("pressed"), kPressed},
                                                 {QStringLiteral("heading"), kHeading},
                                                 {QStringLiteral("accent"), kAccent},
                                                 {QStringLiteral("marker"), kMarker},
                                                 {QStringLiteral("note"), kNote},
                                                 {QStringLiteral("warning"), kWarning},
                                                 {QStringLiteral("go"), kGo},
                                                 {QStringLiteral("stop"), kStop},
                                                 {QStringLiteral("warm"), kWarm},
                                                 {QStringLiteral("screen"), kScreen},
                                                 {QStringLiteral("panel"), kPanel},
                                                 {QStringLiteral("deep"), kDeep},
                                                 {QStringLiteral("command"), kCommand},
                                                 {QStringLiteral("dimink"), kDimInk},
                                                 {QStringLiteral("figurered"), kFigureRed}};
    // "@role" or "@role:light" (the role lightened, for text on the deep ground).
    static const QRegularExpression token(QStringLiteral("@([a-z]+)(:light)?"));
    // The result is assembled in input order: plain text, then a colour, then plain text again.
    QString out;
    // Offset in `sheet` of the first character not yet copied to `out`. It starts at 0 and, after
    // each match, jumps past the token, so no text is copied twice or skipped.
    qsizetype from = 0;
    // globalMatch yields every non-overlapping match from left to right, including tokens inside
    // function arguments such as the gradient stops of the main window's ground. The letter run in
    // the pattern is greedy, so "@gridalt" is read as the whole name "gridalt" and never as a
    // shorter prefix. A sheet with no "@" gives no match, and the loop body never runs.
    for (auto it = token.globalMatch(sheet); it.hasNext();) {
        // Each match spans the "@", the role's letters and any ":light". Capture 1 holds the bare
        // name.
        const QRegularExpressionMatch m = it.next();
        // Copies the plain text from the previous token's end up to this token's start. For two
        // tokens side by side the length is zero and nothing is appended. Example: in "color:
        // @ink; }" the first match starts at offset 7, so the seven characters "color: " are
        // copied.
        out += QStringView(sheet).mid(from, m.capturedStart() - from);
        // A name missing from the table gives kInk, so a misspelt role still yields a real colour,
        // the ink, wherever the assertion below is compiled out.
        QColor c = roles.value(m.captured(1), kInk);
        // In debug builds a role missing from the table stops the program here, the first time the
        // sheet is built. With QT_NO_DEBUG defined, the check disappears and the kInk fallback
        // above is what shows.
        Q_ASSERT(roles.contains(m.captured(1)));
        // Capture 2 is ":light" when present. When it is absent its length is not positive, so
        // only tokens carrying the suffix are changed. lighter(220) multiplies the colour's HSV
        // value by 2.2, capped at full value, and takes any excess off the saturation. A role with
        // value 100 comes out at 220, while one already at or near full value mainly loses
        // saturation and moves towards white.
        if (m.capturedLength(2) > 0) c = c.lighter(220);
        // name() gives "#rrggbb", with two lower-case hex digits per channel and no alpha, which
        // the style-sheet parser reads as a colour. kInk, for example, becomes "#1b222b".
        out += c.name();
        // Moves the copy point past the whole token, ":light" included, so the suffix itself never
        // reaches the output.
        from = m.capturedEnd();
    }
    // Copies whatever follows the last token, up to the end of the sheet. Without this, the
    // closing "; }" of the last rule and any rules after the final colour would be lost. When no
    // token matched, `from` is still 0 and this copies the whole sheet.
    out += QStringView(sheet).mid(from);
    return out;
}

}  // namespace

// Builds the application sheet once and gives back the same text on every call, so repeated calls
// neither redo the role replacement nor yield different rules.
QString styleSheet() {
    // The five blocks are joined before filling, so one pass fills them all. Order matters:
    // between two rules of equal specificity, the one later in this text wins. In kTouch, the
    // second `QFrame[look="grams"] QPushButton` rule follows the keypad-and-grams rule, so gram
    // keys get @note, not @button. Each block opens and closes with a newline, so adjacent blocks'
    // rules never share a line. C++ initialises a function-local static once, even across threads.
    static const QString sheet =
        fill(QString::fromLatin1(kCommon) + QString::fromLatin1(kMainWindow) + QString::fromLatin1(kTouch) +
             QString::fromLatin1(kRestaurant) + QString::fromLatin1(kForms));
    // Nothing here rebuilds the stored text, so it stays the same for the life of the process.
    return sheet;
}

}  // namespace ui::theme
