/*
 * Reports, one readable line per problem, what does not fit when a window is shown on a screen of
 * a given size; an empty list means everything fits. `problems` is the entry point: it compares
 * the window with the screen, then walks every descendant that is visible within the window and
 * has an area, skipping separate windows. It reports a child that is not inside its parent unless
 * it lies under a scroll area's viewport, and it passes push buttons, labels and header views to a
 * check that compares the caption's pixel width with the room the style gives it. Being inline,
 * the helpers can be included in more than one test.
 */
#pragma once
// What does not fit on a window shown on a screen of a given size: the
// window larger than the screen, a child reaching outside its parent (so
// cut off), and a caption wider than the room its control draws it in (a
// button's, a label's, a grid header's). Each problem is one readable line.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QTextDocument>
#include <QWidget>

namespace fitcheck {

// Falls back to the class name so an unnamed widget can still be told apart in the report.
inline QString nameOf(const QWidget* w) {
    QString name = w->objectName();
    if (name.isEmpty()) name = QString::fromLatin1(w->metaObject()->className());
    return name;
}

// Widgets inside a scrolled area may lie outside it: they are scrolled to.
inline bool scrolled(const QWidget* w) {
    // Climbs from the parent upward and stops at the first ancestor that is the viewport of its
    // parent scroll area, so a widget at any depth under a viewport counts as scrolled.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget()))
            if (area->viewport() == p) return true;
    return false;
}

// The width of the widest line, with '&' removed before measuring; for "Save\nSave all" it is the
// width of "Save all".
inline int textWidth(const QFontMetrics& fm, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(QString(line).remove(QLatin1Char('&'))));
    return widest;
}

inline QStringList buttonProblems(QAbstractButton* b) {
    auto* push = qobject_cast<QPushButton*>(b);
    // Only push buttons with a visible caption are measured; other buttons give no problems.
    if (!push || b->text().trimmed().isEmpty()) return {};
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.rect = b->rect();
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    opt.features = push->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
    // SE_PushButtonContents is the part of the button the style leaves for the text and icon.
    const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    int need = textWidth(b->fontMetrics(), b->text());
    // With an icon the need grows by the icon's width plus 4: a 60 px caption with a 16 px icon
    // needs 80 px.
    if (!b->icon().isNull()) need += b->iconSize().width() + 4;
    // The height may exceed the room by up to 2 px: a font 18 px high fits a room 16 px high, one
    // 19 px high does not.
    if (need <= room.width() && b->fontMetrics().height() <= room.height() + 2) return {};
    return {QStringLiteral("button %1 \"%2\": needs %3 px, has %4 x %5")
                .arg(nameOf(b), b->text())
                .arg(need)
                .arg(room.width())
                .arg(room.height())};
}

inline QStringList labelProblems(QLabel* l) {
    // Labels that wrap, are blank, or may be rich text are skipped.
    if (l->wordWrap() || l->text().trimmed().isEmpty() || Qt::mightBeRichText(l->text())) return {};
    // Room is the contents width less the margin on each side and a non-negative indent; a
    // negative indent counts as 0, so a 100 px contents rect with margin 4 and indent -1 leaves
    // 92.
    const int room = l->contentsRect().width() - 2 * l->margin() - std::max(0, l->indent());
    const int need = textWidth(l->fontMetrics(), l->text());
    if (need <= room) return {};
    return {
        QStringLiteral("label %1 \"%2\": needs %3 px, has %4").arg(nameOf(l), l->text()).arg(need).arg(room)};
}

inline QStringList headerProblems(QHeaderView* h) {
    QStringList out;
    // Only column headers that have a model are checked.
    if (h->orientation() != Qt::Horizontal || !h->model()) return out;
    for (int i = 0; i < h->count(); ++i) {
        if (h->isSectionHidden(i)) continue;
        const QString text = h->model()->headerData(i, Qt::Horizontal).toString();
        if (text.isEmpty()) continue;
        QStyleOptionHeader opt;
        opt.initFrom(h);
        // Each section is measured at its own width and the header's height, and SE_HeaderLabel
        // gives the part of it left for the label.
        opt.rect = QRect(0, 0, h->sectionSize(i), h->height());
        opt.section = i;
        opt.text = text;
        opt.textAlignment = h->defaultAlignment();
        const QRect room = h->style()->subElementRect(QStyle::SE_HeaderLabel, &opt, h);
        const int need = h->fontMetrics().horizontalAdvance(text);
        if (need > room.width())
            out << QStringLiteral("header %1 \"%2\": needs %3 px, has %4")
                       .arg(nameOf(h->parentWidget()), text)
                       .arg(need)
                       .arg(room.width());
    }
    return out;
}

// Everything of `window` that does not fit a screen of `screen`.
inline QStringList problems(QWidget* window, const QSize& screen) {
    QStringList out;
    // Either dimension larger than the screen is enough for a problem.
    if (window->width() > screen.width() || window->height() > screen.height())
        out << QStringLiteral("window %1 is %2 x %3 on a screen of %4 x %5")
                   .arg(nameOf(window))
                   .arg(window->width())
                   .arg(window->height())
                   .arg(screen.width())
                   .arg(screen.height());
    // findChildren searches all descendants, not just direct children.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisibleTo(window) || w->width() <= 0 || w->height() <= 0) continue;
        const QWidget* parent = w->parentWidget();
        // Both rectangles are in the parent's coordinates and the whole child must lie inside: a
        // child at 150,10 of size 80 x 20 in a 200 x 100 parent ends at 230 and is reported.
        if (!scrolled(w) && !parent->rect().contains(w->geometry()))
            out << QStringLiteral("%1 at %2,%3 %4 x %5 reaches outside %6 (%7 x %8)")
                       .arg(nameOf(w))
                       .arg(w->x())
                       .arg(w->y())
                       .arg(w->width())
                       .arg(w->height())
                       .arg(nameOf(parent))
                       .arg(parent->width())
                       .arg(parent->height());
        // A widget gets at most one caption check, and buttons are tried first.
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            out << buttonProblems(b);
        else if (auto* l = qobject_cast<QLabel*>(w))
            out << labelProblems(l);
        else if (auto* h = qobject_cast<QHeaderView*>(w))
            out << headerProblems(h);
    }
    return out;
}

}  // namespace fitcheck
