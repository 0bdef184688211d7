#include "ui/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <cmath>

#include "ui/dialogcaptions.h"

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
    p.setColor(QPalette::Base, kBase);
    p.setColor(QPalette::AlternateBase, kGridAlt);
    p.setColor(QPalette::Text, kInk);
    p.setColor(QPalette::PlaceholderText, kLine);
    p.setColor(QPalette::Button, kButton);
    p.setColor(QPalette::ButtonText, kInk);
    p.setColor(QPalette::BrightText, kBase);
    p.setColor(QPalette::Highlight, kAccent);
    p.setColor(QPalette::HighlightedText, kBase);
    p.setColor(QPalette::ToolTipBase, kNote);
    p.setColor(QPalette::ToolTipText, kInk);
    p.setColor(QPalette::Link, kAccent);
    p.setColor(QPalette::Light, kBase);
    p.setColor(QPalette::Midlight, kButton);
    p.setColor(QPalette::Mid, kPressed);
    p.setColor(QPalette::Dark, kLine);
    p.setColor(QPalette::Shadow, kPanel);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, kLine);
    return p;
}

namespace {
// Fusion lays a right-to-left menu item out mirrored but draws its text from
// the item's left, where the submenu arrow stands ("اللغة" under its arrow):
// the item is drawn with its own direction, so the text starts at the right.
class MenuDirectionStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* p,
                     const QWidget* w) const override {
        if (element != CE_MenuItem || option->direction != Qt::RightToLeft) {
            QProxyStyle::drawControl(element, option, p, w);
            return;
        }
        p->save();
        p->setLayoutDirection(Qt::RightToLeft);
        QProxyStyle::drawControl(element, option, p, w);
        p->restore();
    }
};
}  // namespace

void apply() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || app->property("tillTheme").toBool()) return;
    app->setProperty("tillTheme", true);
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(new MenuDirectionStyle(fusion));
    QApplication::setPalette(palette());
    QApplication::setFont(font(15));
    app->setStyleSheet(styleSheet());
    // Where no title bar is drawn, dialogs show their captions themselves.
    installDialogCaptions();
}

namespace {
// Applies the sheet's rules again after a property they test has changed.
void restyle(QWidget* w) {
    if (!w->testAttribute(Qt::WA_WState_Polished)) return;
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}

// A selector of `w`'s own class only: a list keeps the look of its scroll bars.
QString selfSelector(const QWidget* w) {
    return QLatin1Char('.') + QString::fromLatin1(w->metaObject()->className())
                                  .replace(QStringLiteral("::"), QStringLiteral("--"));
}
}  // namespace

void setLook(QWidget* w, const char* look) {
    const QString value = QString::fromLatin1(look);
    if (w->property("look").toString() == value) return;
    w->setProperty("look", value);
    restyle(w);
}

void setState(QWidget* w, const char* name, const QVariant& value) {
    if (w->property(name) == value) return;
    w->setProperty(name, value);
    restyle(w);
}

QColor stored(int bgr) {
    return QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff);
}

void setDataColours(QWidget* w, const QColor& back, const QColor& ink, const QColor& checkedBack) {
    if (!back.isValid()) {  // back to the sheet's colours
        if (w->property("dataColours").isValid()) {
            w->setProperty("dataColours", QVariant());
            w->setStyleSheet(QString());
        }
        return;
    }
    const QColor text = ink.isValid() ? ink : readableOn(back);
    const QString key = back.name() + text.name() + (checkedBack.isValid() ? checkedBack.name() : QString());
    // A new sheet costs a polish: set it only when the colours change.
    if (w->property("dataColours").toString() == key) return;
    w->setProperty("dataColours", key);
    const bool button = qobject_cast<QAbstractButton*>(w) != nullptr;
    const QString self = selfSelector(w);
    QString sheet =
        QStringLiteral("%5 { background: %1; color: %2; border-radius: %3px;%4 }")
            .arg(back.name(), text.name(), QString::number(button ? 6 : 4),
                 button ? QStringLiteral(" border: 1px solid %1;").arg(kInk.name()) : QString(), self);
    if (checkedBack.isValid())
        sheet += QStringLiteral(" %4:checked { background: %1; color: %2; border: 3px solid %3; }")
                     .arg(checkedBack.name(), readableOn(checkedBack).name(), kInk.name(), self);
    w->setStyleSheet(sheet);
}

void setInk(QWidget* w, const QColor& ink) {
    // A new sheet costs a polish: set it only when the colour changes.
    if (w->property("dataInk").value<QColor>() == ink) return;
    w->setProperty("dataInk", ink);
    w->setStyleSheet(QStringLiteral("%1 { color: %2; }").arg(selfSelector(w), ink.name()));
}

void setTouchSizes(QWidget* w, double k) {
    auto px = [k](int n) { return qRound(n * k); };
    w->setStyleSheet(QStringLiteral("QScrollBar:vertical { width: %1px; }"
                                    "QCheckBox::indicator { width: %2px; height: %2px; }"
                                    "QComboBox QAbstractItemView::item { min-height: %3px; }")
                         .arg(px(12))
                         .arg(px(26))
                         .arg(px(44)));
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
    return contrast(back, kInk) >= contrast(back, kBase) ? kInk : kBase;
}

void fitText(QLabel* label, int pixels, int minPixels) {
    QFont f = label->font();
    const int room = label->contentsRect().width() - 2 * label->margin();
    // A label with a frame (a style sheet's border or padding) and no indent
    // of its own sets its text in from the side it is aligned to by half an
    // "x" of the font it draws with.
    const bool indented = label->indent() < 0 && label->frameWidth() > 0;
    int size = pixels;
    for (; size > minPixels; --size) {
        f.setPixelSize(size);
        const QFontMetrics fm(f);
        const int indent = label->indent() > 0 ? label->indent()
                           : indented          ? fm.horizontalAdvance(u'x') / 2 - label->margin()
                                               : 0;
        if (fm.horizontalAdvance(label->text()) + indent <= room) break;
    }
    f.setPixelSize(size);
    if (f != label->font()) label->setFont(f);
}

}  // namespace ui::theme
