#include "ui/dialogcaptions.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <algorithm>

#ifdef TILL_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace ui {

namespace {

const char* const kCaptionName = "dialogCaption";
// The height the caption band added to the dialog's top margin.
const char* const kAddedProperty = "captionBand";

#ifdef TILL_HAVE_XCB
// The window that `window`'s _NET_SUPPORTING_WM_CHECK names, or 0.
xcb_window_t checkWindow(xcb_connection_t* c, xcb_window_t window, xcb_atom_t check) {
    xcb_get_property_cookie_t cookie = xcb_get_property(c, 0, window, check, XCB_ATOM_WINDOW, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    xcb_window_t named = 0;
    if (reply && reply->type == XCB_ATOM_WINDOW && reply->format == 32 &&
        xcb_get_property_value_length(reply) >= int(sizeof(xcb_window_t)))
        std::memcpy(&named, xcb_get_property_value(reply), sizeof named);
    std::free(reply);
    return named;
}

// A window manager that follows the freedesktop hints names a window of
// its own on the root window, and that window names itself; a name left
// by a manager that has gone fails the second test.
bool x11WindowManagerRuns() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return true;
    static const char kName[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof kName - 1, kName), nullptr);
    const xcb_atom_t check = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(atom);
    if (check == xcb_atom_t(XCB_ATOM_NONE)) return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return true;
    const xcb_window_t wm = checkWindow(c, screen->root, check);
    return wm != 0 && checkWindow(c, wm, check) == wm;
}
#endif

// A dialog made with a title bar: a border, and no customised frame
// without a caption.
bool madeWithTitleBar(const QWidget* w) {
    const Qt::WindowFlags f = w->windowFlags();
    if (f & Qt::FramelessWindowHint) return false;
    return !(f & Qt::CustomizeWindowHint) || (f & Qt::WindowTitleHint);
}

QString captionText(const QWidget* w) {
    QString title = w->windowTitle();
    title.remove(QStringLiteral("[*]"));
    title = title.trimmed();
    if (title == QGuiApplication::applicationDisplayName()) return {};
    return title;
}

bool wantsCaption(const QWidget* w) {
    if (!qobject_cast<const QDialog*>(w) || !w->isWindow() || !madeWithTitleBar(w)) return false;
    if (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return false;
    return !captionText(w).isEmpty() && !titleBarsDrawn();
}

void placeBand(QWidget* dialog, QLabel* band) {
    band->setGeometry(0, 0, dialog->width(), band->height());
    band->raise();
}

// Gives `dialog` its band, once: the band takes the top of the dialog,
// whose contents (laid out or placed) move down by its height. A dialog of
// a fixed size or sized by its contents grows by as much, as far as the
// screen allows; one the program sized itself (to the screen, say) keeps
// its size.
void addBand(QWidget* dialog) {
    const bool fixed = dialog->minimumSize() == dialog->maximumSize();
    const bool sizedByProgram = dialog->testAttribute(Qt::WA_Resized) && !fixed;
    auto* band = new QLabel(dialog);
    band->setObjectName(QString::fromLatin1(kCaptionName));
    // Named and marked, so that the sheet's rule for it outweighs a
    // window's rule for all of its labels.
    band->setProperty("band", true);
    band->setAlignment(Qt::AlignCenter);
    band->setProperty("translate", false);  // the caption is translated with the window's title
    band->setText(captionText(dialog));
    band->ensurePolished();
    const int height = band->sizeHint().height();
    band->setFixedHeight(height);
    dialog->setProperty(kAddedProperty, height);

    const QMargins m = dialog->contentsMargins();
    if (!dialog->layout()) {
        for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child != band && !child->isWindow()) child->move(child->pos() + QPoint(0, height));
    }
    dialog->setContentsMargins(m.left(), m.top() + height, m.right(), m.bottom());
    const QScreen* screen = dialog->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    if (!sizedByProgram) {
        QSize size = dialog->size() + QSize(0, height);
        if (room.isValid()) size.setHeight(std::min(size.height(), room.height()));
        if (fixed)
            dialog->setFixedSize(size);
        else
            dialog->resize(size);
        if (room.isValid() && dialog->geometry().bottom() > room.bottom())
            dialog->move(dialog->x(), std::max(room.top(), room.bottom() + 1 - dialog->height()));
    }
    placeBand(dialog, band);
    band->show();
}

class DialogCaptions : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        const QEvent::Type type = e->type();
        if (type != QEvent::Show && type != QEvent::WindowTitleChange && type != QEvent::Resize) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !w->isWindow() || !qobject_cast<QDialog*>(w)) return false;
        QLabel* band = dialogCaption(w);
        if (type == QEvent::Resize) {
            if (band) placeBand(w, band);
            return false;
        }
        if (type == QEvent::WindowTitleChange && !w->isVisible()) return false;
        if (!band) {
            if (wantsCaption(w)) addBand(w);
            return false;
        }
        band->setText(captionText(w));
        band->setVisible(wantsCaption(w));
        return false;
    }
};

}  // namespace

bool titleBarsDrawn() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal") ||
        platform == QLatin1String("linuxfb") || platform.startsWith(QLatin1String("eglfs")) ||
        platform == QLatin1String("vnc"))
        return false;
#ifdef TILL_HAVE_XCB
    if (platform == QLatin1String("xcb")) return x11WindowManagerRuns();
#endif
    return true;
}

void installDialogCaptions() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(app) || app->property("tillDialogCaptions").toBool()) return;
    app->setProperty("tillDialogCaptions", true);
    app->installEventFilter(new DialogCaptions(app));
}

QLabel* dialogCaption(const QWidget* dialog) {
    return dialog->findChild<QLabel*>(QString::fromLatin1(kCaptionName), Qt::FindDirectChildrenOnly);
}

}  // namespace ui
