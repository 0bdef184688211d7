/*
 * Checks a shown window against its screen and walks its widget tree, adding one readable line for
 * each thing that does not fit. windowFitProblems measures the window's frame and minimum size,
 * then walk visits every visible child: it checks that the child lies inside its parent, that
 * widgets a layout places do not overlap, and, through checkText, that a caption fits the room the
 * style gives it. Each measure allows kSlack pixels for rounding. useOffscreenScreen and
 * screenSizeFromEnvironment prepare the screen before the QApplication exists; saveFitShot keeps a
 * picture for a person to look at.
 */
#include "windowfit.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>

// The settings go to a JSON file that the offscreen plugin reads through the configfile option of
// QT_QPA_PLATFORM; when the file cannot be written, qFatal ends the process.
void useOffscreenScreen(QSize size) {
    // Read once, when the platform plugin starts; the folder lives until the process ends.
    static QTemporaryDir folder;
    const QJsonObject screen{{"name", "till"},
                             {"x", 0},
                             {"y", 0},
                             {"width", size.width()},
                             {"height", size.height()},
                             {"logicalDpi", 96},
                             {"logicalBaseDpi", 96}};
    // With windowFrameMargins false a window gets no frame, so its frame geometry adds nothing to
    // its size.
    const QJsonObject config{{"windowFrameMargins", false}, {"screens", QJsonArray{screen}}};
    const QString path = folder.filePath(QStringLiteral("screen.json"));
    QFile f(path);
    if (!folder.isValid() || !f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(config).toJson()) < 0)
        qFatal("Cannot write the offscreen screen's settings to %s", qPrintable(path));
    f.close();
    // Replaces any platform already set in the environment; it takes effect only if the
    // QApplication is created afterwards.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
}

QSize screenSizeFromEnvironment(const char* name, QSize fallback) {
    // Only an exact "WxH" of digits matches: "1280x1024" gives 1280 by 1024, while "1280X1024", "
    // 1280x1024" or an unset variable give the fallback. "0x0" matches and gives a zero size, not
    // the fallback.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(qEnvironmentVariable(name));
    return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : fallback;
}

namespace {

// A widget as the failure names it: class, object name and place in the window.
QString describe(const QWidget& w, const QWidget& window) {
    // The place is counted from the window's top-left corner, so lines for widgets deep in the
    // tree can be compared with one another.
    const QPoint at = w.mapTo(&window, QPoint(0, 0));
    QString name = w.objectName().isEmpty() ? QStringLiteral("(no name)") : w.objectName();
    return QStringLiteral("%1 %2 at %3,%4 %5x%6")
        .arg(QString::fromLatin1(w.metaObject()->className()), name)
        .arg(at.x())
        .arg(at.y())
        .arg(w.width())
        .arg(w.height());
}

// The size a caption of one or more lines takes in `fm`.
QSize textSize(const QFontMetrics& fm, const QString& text) {
    // The width is that of the widest line and the height is the font's height times the number of
    // lines: "Save\nAll" needs two line heights.
    int width = 0;
    const QStringList lines = text.split(u'\n');
    for (const QString& line : lines) width = qMax(width, fm.horizontalAdvance(line));
    return {width, fm.height() * int(lines.size())};
}

// A caption without its mnemonic marks ("&Save" shows "Save", "&&" shows "&").
QString shownText(QString text) {
    // "&&" is parked as \x01 so that removing the single "&" leaves it alone: "Fish && &Chips"
    // becomes "Fish \x01 Chips", then "Fish & Chips".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

// Any value counts: walk tests only that the property is set, never what it says.
constexpr char kTextOverflow[] = "textOverflow";

// A bit of slack for rounding in the styles' own arithmetic.
constexpr int kSlack = 1;

// The need is the shown caption's size and the room is the contents rect the style gives for this
// kind of button, so the style's own margins are left out of the room.
void checkButton(const QAbstractButton& b, const QWidget& window, QStringList& out) {
    const QString text = shownText(b.text());
    // A caption of only spaces is not measured.
    if (text.trimmed().isEmpty()) return;
    QSize room;
    QSize need = textSize(b.fontMetrics(), text);
    QStyleOptionButton opt;
    opt.initFrom(&b);
    // The style gets the raw text with its marks, as it would when painting, while the need is
    // measured on the text as shown.
    opt.text = b.text();
    opt.icon = b.icon();
    opt.iconSize = b.iconSize();
    if (const auto* push = qobject_cast<const QPushButton*>(&b)) {
        // The features copy the button's own so the style computes the same contents rect it
        // paints into; an icon adds its width plus 4 to the need.
        if (push->isFlat()) opt.features |= QStyleOptionButton::Flat;
        if (push->isDefault()) opt.features |= QStyleOptionButton::DefaultButton;
        if (push->menu()) opt.features |= QStyleOptionButton::HasMenu;
        room = b.style()->subElementRect(QStyle::SE_PushButtonContents, &opt, &b).size();
        if (!b.icon().isNull()) need.rwidth() += b.iconSize().width() + 4;
    } else if (qobject_cast<const QCheckBox*>(&b)) {
        room = b.style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, &b).size();
    } else if (qobject_cast<const QRadioButton*>(&b)) {
        room = b.style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, &b).size();
    } else if (const auto* tool = qobject_cast<const QToolButton*>(&b)) {
        // An icon-only tool button with an icon shows no caption, so there is nothing to measure.
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !b.icon().isNull()) return;
        const int frame = b.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &b);
        // The room is the button's rect less the default frame width on each side; an icon beside
        // the text adds to the width, an icon above adds to the height.
        room = b.rect().adjusted(frame, frame, -frame, -frame).size();
        if (tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !b.icon().isNull())
            need.rwidth() += b.iconSize().width() + 4;
        if (tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon && !b.icon().isNull())
            need.rheight() += b.iconSize().height();
    } else {
        // Any other button kind gets its whole size as room, with no margins taken off.
        room = b.size();
    }
    // Both dimensions are checked: a need of 81 against a room of 80 passes through kSlack, 82
    // fails.
    if (need.width() > room.width() + kSlack || need.height() > room.height() + kSlack)
        out << QStringLiteral("the caption \"%1\" needs %2x%3 but has %4x%5: %6")
                   .arg(text)
                   .arg(need.width())
                   .arg(need.height())
                   .arg(room.width())
                   .arg(room.height())
                   .arg(describe(b, window));
}

void checkLabel(const QLabel& l, const QWidget& window, QStringList& out) {
    const QString text = l.text();
    // Labels showing a pixmap are skipped, as are labels whose text is only spaces.
    if (text.trimmed().isEmpty() || !l.pixmap().isNull()) return;
    const bool rich =
        l.textFormat() == Qt::RichText || (l.textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    // The label's own margin comes off each side of its contents rect; the indent comes off the
    // width only when positive, so Qt's default of -1 takes nothing.
    const QRect box = l.contentsRect().adjusted(l.margin(), l.margin(), -l.margin(), -l.margin());
    QSize room = box.size();
    if (l.indent() > 0) room.rwidth() -= l.indent();
    QSize need;
    if (l.wordWrap()) {
        // Wrapped text may take every line it needs, in the height the label has.
        need = QSize(0, l.heightForWidth(l.width()));
        room = l.size();
    } else if (rich) {
        // Rich text is laid out in a document with the label's font and no document margin;
        // idealWidth is the width it takes unwrapped, and both sizes are rounded up.
        QTextDocument doc;
        doc.setDefaultFont(l.font());
        doc.setDocumentMargin(0);
        doc.setHtml(text);
        need = QSize(qCeil(doc.idealWidth()), qCeil(doc.size().height()));
    } else {
        // A label shows "&" as it stands unless it is some control's buddy.
        need = textSize(l.fontMetrics(), l.buddy() ? shownText(text) : text);
    }
    // The text in the report is cut to 60 characters so that one long label does not flood the
    // list.
    if (need.width() > room.width() + kSlack || need.height() > room.height() + kSlack)
        out << QStringLiteral("the text \"%1\" needs %2x%3 but has %4x%5: %6")
                   .arg(text.left(60))
                   .arg(need.width())
                   .arg(need.height())
                   .arg(room.width())
                   .arg(room.height())
                   .arg(describe(l, window));
}

void checkGroupBox(const QGroupBox& g, const QWidget& window, QStringList& out) {
    const QString title = shownText(g.title());
    if (title.isEmpty()) return;
    // A checkable box adds 20 pixels for its check mark; only the width is checked, against the
    // whole box.
    const int need = g.fontMetrics().horizontalAdvance(title) + (g.isCheckable() ? 20 : 0);
    if (need > g.width() + kSlack)
        out << QStringLiteral("the title \"%1\" needs %2 but has %3: %4")
                   .arg(title)
                   .arg(need)
                   .arg(g.width())
                   .arg(describe(g, window));
}

void checkHeader(const QHeaderView& h, const QWidget& window, QStringList& out) {
    // Vertical headers and headers without a model are not measured.
    if (h.orientation() != Qt::Horizontal || !h.model()) return;
    const int margin = h.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &h);
    for (int i = 0; i < h.count(); ++i) {
        // Hidden and zero-width sections are skipped, as are sections with blank captions below.
        if (h.isSectionHidden(i) || h.sectionSize(i) <= 0) continue;
        const QString text = h.model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        if (text.trimmed().isEmpty()) continue;
        QFont font = h.font();
        const QVariant f = h.model()->headerData(i, Qt::Horizontal, Qt::FontRole);
        // A font from the model is resolved against the header's font, so any attribute it leaves
        // unset comes from the header.
        if (f.canConvert<QFont>()) font = qvariant_cast<QFont>(f).resolve(font);
        // The margin counts on both sides: a caption 60 wide with a margin of 4 needs 68.
        const int need = textSize(QFontMetrics(font), text).width() + 2 * margin;
        if (need > h.sectionSize(i) + kSlack)
            out << QStringLiteral("the column \"%1\" needs %2 but has %3: %4")
                       .arg(text)
                       .arg(need)
                       .arg(h.sectionSize(i))
                       .arg(describe(h, window));
    }
}

// A value a field shows when it opens (a path, a name): the whole of it,
// not the part that scrolled into view.
void checkLineEdit(const QLineEdit& e, const QWidget& window, QStringList& out) {
    const QString text = e.displayText();
    // A focused field is skipped, since typing scrolls its text.
    if (text.isEmpty() || e.hasFocus()) return;
    QStyleOptionFrame opt;
    opt.initFrom(&e);
    // The option copies the field's frame so the style computes the contents rect the field itself
    // uses.
    opt.lineWidth = e.hasFrame() ? e.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &e) : 0;
    const QRect box = e.style()->subElementRect(QStyle::SE_LineEditContents, &opt, &e);
    // The field's own margins and the two pixels either side it keeps free.
    const QMargins m = e.textMargins();
    // A box 100 wide with text margins of 2 and 2 leaves 100 - 2 - 2 - 4 = 92.
    const int room = box.width() - m.left() - m.right() - 4;
    const int need = e.fontMetrics().horizontalAdvance(text);
    if (need > room + kSlack)
        out << QStringLiteral("the field's \"%1\" needs %2 but has %3: %4")
                   .arg(text.left(60))
                   .arg(need)
                   .arg(room)
                   .arg(describe(e, window));
}

// The choice a closed combo box shows, beside its arrow.
void checkComboBox(const QComboBox& c, const QWidget& window, QStringList& out) {
    const QString text = c.currentText();
    // An editable combo box shows its text in a child line edit, which walk reaches on its own.
    if (text.isEmpty() || c.isEditable()) return;
    QStyleOptionComboBox opt;
    opt.initFrom(&c);
    opt.editable = false;
    opt.frame = c.hasFrame();
    // The room is the edit field the style places beside the arrow, not the whole combo box.
    const QRect box = c.style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, &c);
    const int need = c.fontMetrics().horizontalAdvance(text);
    if (need > box.width() + kSlack)
        out << QStringLiteral("the choice \"%1\" needs %2 but has %3: %4")
                   .arg(text.left(60))
                   .arg(need)
                   .arg(box.width())
                   .arg(describe(c, window));
}

// The captions of a tab bar's tabs.
void checkTabBar(const QTabBar& t, const QWidget& window, QStringList& out) {
    // Half the tab's horizontal space goes on each side; with integer division a space of 25 gives
    // 12, so a tab 100 wide leaves 76.
    const int margin = t.style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, &t) / 2;
    for (int i = 0; i < t.count(); ++i) {
        // Hidden tabs and tabs without a caption are skipped.
        if (!t.isTabVisible(i) || t.tabText(i).isEmpty()) continue;
        const QString text = shownText(t.tabText(i));
        const int need = t.fontMetrics().horizontalAdvance(text);
        const int room = t.tabRect(i).width() - 2 * margin;
        if (need > room + kSlack)
            out << QStringLiteral("the tab \"%1\" needs %2 but has %3: %4")
                       .arg(text)
                       .arg(need)
                       .arg(room)
                       .arg(describe(t, window));
    }
}

void checkText(const QWidget& w, const QWidget& window, QStringList& out) {
    // A widget gets at most one check, the one for the first class it matches; widgets of any
    // other class are not measured.
    if (const auto* b = qobject_cast<const QAbstractButton*>(&w))
        checkButton(*b, window, out);
    else if (const auto* l = qobject_cast<const QLabel*>(&w))
        checkLabel(*l, window, out);
    else if (const auto* g = qobject_cast<const QGroupBox*>(&w))
        checkGroupBox(*g, window, out);
    else if (const auto* h = qobject_cast<const QHeaderView*>(&w))
        checkHeader(*h, window, out);
    else if (const auto* e = qobject_cast<const QLineEdit*>(&w))
        checkLineEdit(*e, window, out);
    else if (const auto* c = qobject_cast<const QComboBox*>(&w))
        checkComboBox(*c, window, out);
    else if (const auto* t = qobject_cast<const QTabBar*>(&w))
        checkTabBar(*t, window, out);
}

// The widgets a layout of `parent` places, its nested layouts' too.
void managed(const QLayout* layout, QList<const QWidget*>& out) {
    // A null layout ends the recursion; only visible widgets are collected, and nested layouts are
    // followed, since they place widgets of the same parent in its coordinates.
    if (!layout) return;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() && item->widget()->isVisible()) out << item->widget();
        managed(item->layout(), out);
    }
}

// Widgets that a layout places never overlap unless it ran out of room.
void checkOverlaps(const QWidget& parent, const QWidget& window, QStringList& out) {
    // Each pair is compared once, so four placed widgets make six tests; widgets that only touch
    // at an edge do not intersect.
    QList<const QWidget*> placed;
    managed(parent.layout(), placed);
    for (int i = 0; i < placed.size(); ++i)
        for (int j = i + 1; j < placed.size(); ++j)
            if (placed[i]->geometry().intersects(placed[j]->geometry()))
                out << QStringLiteral("overlaps %1: %2")
                           .arg(describe(*placed[j], window), describe(*placed[i], window));
}

// A scroll area's viewport: what lies in it is reached by scrolling.
bool isScrolledViewport(const QWidget& w) {
    // True only when the parent is a scroll area and this widget is its viewport.
    const auto* area = qobject_cast<const QAbstractScrollArea*>(w.parentWidget());
    return area && area->viewport() == &w;
}

void walk(const QWidget& parent, const QWidget& window, QStringList& out) {
    // The parent's rect is in its own coordinates, the same ones the children's geometry uses.
    const QRect inside = parent.rect();
    // Overlaps are checked at every level of the tree, each against its own layout.
    checkOverlaps(parent, window, out);
    for (QObject* o : parent.children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // Separate windows, such as dialogs parented here, and hidden widgets are skipped together
        // with everything under them, since the continue comes before the recursion.
        if (!w || w->isWindow() || !w->isVisible()) continue;
        // Empty geometry and children of a scroll area's viewport are exempt: a child 200x50 at
        // 0,0 in a parent 200x40 is reported.
        if (!isScrolledViewport(parent) && !w->geometry().isEmpty() && !inside.contains(w->geometry()))
            out << QStringLiteral("outside its parent %1 (%2x%3): %4")
                       .arg(parent.objectName().isEmpty()
                                ? QString::fromLatin1(parent.metaObject()->className())
                                : parent.objectName())
                       .arg(inside.width())
                       .arg(inside.height())
                       .arg(describe(*w, window));
        // A widget that scrolls or elides its text on purpose says so.
        if (!w->property(kTextOverflow).isValid()) checkText(*w, window, out);
        // Children of a widget marked textOverflow are still walked; only the widget's own caption
        // goes unmeasured.
        walk(*w, window, out);
    }
}

}  // namespace

QStringList windowFitProblems(QWidget& window) {
    QStringList out;
    const QScreen* screen = window.screen();
    // Without a screen the available area is an empty rect, so any window of positive size is
    // reported as larger than it.
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QRect frame = window.frameGeometry();
    // The else means a window larger than the screen is not also reported as lying partly off it.
    if (frame.width() > available.width() || frame.height() > available.height())
        out << QStringLiteral("the window is %1x%2, larger than the screen's %3x%4")
                   .arg(frame.width())
                   .arg(frame.height())
                   .arg(available.width())
                   .arg(available.height());
    else if (!available.contains(frame))
        out << QStringLiteral("the window lies partly off the screen: %1,%2 %3x%4")
                   .arg(frame.x())
                   .arg(frame.y())
                   .arg(frame.width())
                   .arg(frame.height());
    // Where no window manager holds it to the screen, a window grows to
    // what its layout needs at least.
    const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
    // The least size takes the larger value in each dimension: a hint of 900x700 and a minimum of
    // 1000x600 give 1000x700.
    if (least.width() > available.width() || least.height() > available.height())
        out << QStringLiteral("the window needs at least %1x%2, more than the screen's %3x%4")
                   .arg(least.width())
                   .arg(least.height())
                   .arg(available.width())
                   .arg(available.height());
    // The walk starts at the window, which is both the parent and the place that descriptions
    // count from.
    walk(window, window, out);
    return out;
}

void saveFitShot(QWidget& window, const QString& name) {
    const QString folder = qEnvironmentVariable("TILL_FIT_SHOTS");
    // Without the variable nothing is saved; the folder is made when missing, and a picture that
    // cannot be saved gives only a warning.
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    if (!window.grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))))
        qWarning("could not save the picture %s", qPrintable(name));
}
