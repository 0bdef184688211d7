#include "ui/layoutstore.h"

#include <QDebug>
#include <QDir>
#include <QHeaderView>
#include <QSettings>
#include <QSplitter>

#include "platform/paths.h"

namespace ui {

QString LayoutStore::fileName() const {
    return QDir(platform::workingFolder()).filePath(name_);
}

void LayoutStore::restore() {
    if (views_.isEmpty() || !QFile::exists(fileName())) return;
    QSettings file(fileName(), QSettings::IniFormat);
    for (QWidget* v : views_) {
        if (!v) continue;
        const QByteArray state = file.value(v->objectName()).toByteArray();
        if (state.isEmpty()) continue;
        if (auto* h = qobject_cast<QHeaderView*>(v))
            h->restoreState(state);
        else if (auto* s = qobject_cast<QSplitter*>(v))
            s->restoreState(state);
    }
}

bool LayoutStore::save() {
    if (views_.isEmpty()) return true;
    QSettings file(fileName(), QSettings::IniFormat);
    for (QWidget* v : views_) {
        if (!v) continue;
        if (auto* h = qobject_cast<QHeaderView*>(v))
            file.setValue(v->objectName(), h->saveState());
        else if (auto* s = qobject_cast<QSplitter*>(v))
            file.setValue(v->objectName(), s->saveState());
    }
    file.sync();
    if (file.status() != QSettings::NoError) {
        qWarning() << "layout" << name_ << "could not be saved to" << fileName();
        return false;
    }
    return true;
}

}  // namespace ui
