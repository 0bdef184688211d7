#include "ui/theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QStyleFactory>
#include <cmath>

namespace ui::theme {

QString fontFamily() {
    // Tahoma where a shop installed it; DejaVu Sans ships with the program's
    // packages and covers Arabic.
    static const QString family = [] {
        const QStringList have = QFontDatabase::families();
        for (const char* f : {"Tahoma", "DejaVu Sans"})
            if (have.contains(QString::fromLatin1(f))) return QString::fromLatin1(f);
        return QApplication::font().family();
    }();
    return family;
}

QFont font(int pixels, bool bold) {
    QFont f(fontFamily());
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QPalette palette() {
    QPalette p;
    p.setColor(QPalette::Window, kPaper);
    p.setColor(QPalette::WindowText, kInk);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xf3, 0xf5, 0xf8));
    p.setColor(QPalette::Text, kInk);
    p.setColor(QPalette::PlaceholderText, QColor(0x5c, 0x66, 0x73));
    p.setColor(QPalette::Button, QColor(0xe8, 0xec, 0xf1));
    p.setColor(QPalette::ButtonText, kInk);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0x2f, 0x6f, 0xb3));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0xff, 0xfb, 0xe0));
    p.setColor(QPalette::ToolTipText, kInk);
    p.setColor(QPalette::Link, QColor(0x1f, 0x5a, 0x9c));
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Midlight, QColor(0xdd, 0xe2, 0xe8));
    p.setColor(QPalette::Mid, QColor(0xa8, 0xb1, 0xbc));
    p.setColor(QPalette::Dark, QColor(0x6b, 0x75, 0x80));
    p.setColor(QPalette::Shadow, QColor(0x30, 0x36, 0x3d));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x6b, 0x73, 0x7d));
    return p;
}

QString styleSheet() {
    // Only rules that suit every window: the dark screens style their own
    // panels. No font sizes here, so a window's own fonts hold.
    return QStringLiteral(
        "QDialog, QMessageBox, QInputDialog { background: #eef1f5; }"
        "QDialog QLabel, QMessageBox QLabel { color: #1b222b; }"
        "QMessageBox QPushButton, QInputDialog QPushButton, QDialogButtonBox QPushButton {"
        "  min-width: 96px; min-height: 40px; }"
        "QInputDialog QLineEdit { min-height: 36px; }"
        "QToolTip { color: #1b222b; background: #fffbe0; border: 1px solid #6b7580; }"
        "QMenu { background: white; color: #1b222b; }"
        "QMenu::item:selected { background: #2f6fb3; color: white; }");
}

void apply() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || app->property("tillTheme").toBool()) return;
    app->setProperty("tillTheme", true);
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    QApplication::setPalette(palette());
    QApplication::setFont(font(15));
    app->setStyleSheet(styleSheet());
}

namespace {
double luminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
}  // namespace

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& back) {
    return contrast(back, kInk) >= contrast(back, Qt::white) ? kInk : QColor(Qt::white);
}

void fitText(QLabel* label, int pixels, int minPixels) {
    QFont f = label->font();
    const int room = label->contentsRect().width() - 2 * label->margin();
    int size = pixels;
    for (; size > minPixels; --size) {
        f.setPixelSize(size);
        if (QFontMetrics(f).horizontalAdvance(label->text()) <= room) break;
    }
    f.setPixelSize(size);
    if (f != label->font()) label->setFont(f);
}

QString listWindowStyle() {
    return QStringLiteral(R"(
QDialog { background: #eef2f7; }
QLineEdit { background: white; color: #13243d; border: 2px solid #6b84a3; border-radius: 4px; padding: 0 8px; }
QLineEdit:focus { border-color: #2f6bb5; }
QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #cfd9e6);
              color: #13243d; border: 1px solid #6b84a3; border-radius: 8px; padding: 0 14px; }
QPushButton:pressed { background: #9fb4cf; }
QPushButton#RzBitBtn2, QPushButton#RzBitBtn3 {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5cc777, stop:1 #2c8f45);
    color: white; border-color: #1f6b33; }
QTableView { background: white; color: #13243d; alternate-background-color: #f3f6fa;
             selection-background-color: #2f6bb5; selection-color: white; gridline-color: #d5dde8; }
QHeaderView::section { background: #3d5a80; color: white; padding: 4px; border: none;
                       border-right: 1px solid #5b7aa0; }
QLabel { color: #13243d; }
)");
}

}  // namespace ui::theme
