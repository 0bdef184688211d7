/*
 * Saves and restores the views added to a LayoutStore in an INI file, one key per view objectName.
 * Headers and splitters are kept as their own saved-state bytes, and card views as a map of flow,
 * wrapping and spacing. A view already destroyed has a null QPointer and is skipped both ways.
 */
#include "ui/layoutstore.h"

#include <QDebug>
#include <QDir>
#include <QHeaderView>
#include <QListView>
#include <QSettings>
#include <QSplitter>

#include "platform/paths.h"

namespace ui {

namespace {

// A card view's direction is not kept: it follows the window's language
// (right to left in Arabic), whichever language the layout was saved in.
QVariantMap listState(const QListView* v) {
    return {{QStringLiteral("flow"), int(v->flow())},
            {QStringLiteral("wrapping"), v->isWrapping()},
            {QStringLiteral("spacing"), v->spacing()}};
}

// Each key is applied only when present, so an empty map for a view never saved leaves the view's
// current settings.
void restoreList(QListView* v, const QVariantMap& state) {
    if (state.contains(QStringLiteral("flow")))
        v->setFlow(QListView::Flow(state.value(QStringLiteral("flow")).toInt()));
    if (state.contains(QStringLiteral("wrapping")))
        v->setWrapping(state.value(QStringLiteral("wrapping")).toBool());
    if (state.contains(QStringLiteral("spacing")))
        v->setSpacing(state.value(QStringLiteral("spacing")).toInt());
}

}  // namespace

QString LayoutStore::fileName() const {
    return QDir(platform::workingFolder()).filePath(name_);
}

void LayoutStore::restore() {
    // Without a file the views keep the layout they were built with.
    if (views_.isEmpty() || !QFile::exists(fileName())) return;
    QSettings file(fileName(), QSettings::IniFormat);
    for (QWidget* v : views_) {
        if (!v) continue;
        // A card view's state is a map, not bytes, so it is handled before the empty-bytes check
        // below.
        if (auto* l = qobject_cast<QListView*>(v)) {
            restoreList(l, file.value(v->objectName()).toMap());
            continue;
        }
        const QByteArray state = file.value(v->objectName()).toByteArray();
        // A header or splitter with no saved bytes keeps its current state.
        if (state.isEmpty()) continue;
        if (auto* h = qobject_cast<QHeaderView*>(v))
            h->restoreState(state);
        else if (auto* s = qobject_cast<QSplitter*>(v))
            s->restoreState(state);
    }
}

bool LayoutStore::save() {
    // With nothing added, no file is opened or written, and this counts as success.
    if (views_.isEmpty()) return true;
    QSettings file(fileName(), QSettings::IniFormat);
    for (QWidget* v : views_) {
        if (!v) continue;
        if (auto* h = qobject_cast<QHeaderView*>(v))
            file.setValue(v->objectName(), h->saveState());
        else if (auto* s = qobject_cast<QSplitter*>(v))
            file.setValue(v->objectName(), s->saveState());
        else if (auto* l = qobject_cast<QListView*>(v))
            file.setValue(v->objectName(), listState(l));
    }
    // sync writes now, so a failure shows in status() here rather than unseen when the QSettings
    // is destroyed.
    file.sync();
    if (file.status() != QSettings::NoError) {
        qWarning() << "layout" << name_ << "could not be saved to" << fileName();
        return false;
    }
    return true;
}

}  // namespace ui
