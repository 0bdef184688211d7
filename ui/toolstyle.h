#pragma once
// The look of the settings and database windows: light, dark text and
// finger-sized entries, whatever style the window that opens them carries.

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QString>

#include "ui/fillscreen.h"

namespace ui {

inline QString toolWindowStyle() {
    return QStringLiteral(
        "QDialog { background: #eef2f7; }"
        "QLabel, QCheckBox, QGroupBox { color: #10203a; }"
        "QLineEdit, QComboBox, QPlainTextEdit, QTableView, QCheckBox { font-size: 16px; color: #10203a; }"
        "QLineEdit, QComboBox { min-height: 34px; }"
        "QPushButton:disabled { color: #8a94a3; background: #e3e7ec; border-color: #b8c2cf; }"
        "QScrollBar:vertical { width: 24px; } QScrollBar:horizontal { height: 24px; }");
}

}  // namespace ui
