#pragma once
// A window's saved view layouts: the state of the grid headers, splitters
// and card views added to it, kept in a file named after the store in the working folder
// (the file "Restor Default View" deletes). Restored when the window shows,
// saved when it closes. A store with nothing added keeps nothing and writes
// no file.

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace ui {

class LayoutStore {
public:
    explicit LayoutStore(QString storageName) : name_(std::move(storageName)) {}
    const QString& storageName() const { return name_; }
    // A QHeaderView, a QSplitter or a QListView (its flow, wrapping, spacing
    // and layout direction), saved under its objectName.
    void add(QWidget* view) { views_ << view; }
    bool isEmpty() const { return views_.isEmpty(); }
    // The file of the store ("<working folder>/<storage name>").
    QString fileName() const;
    void restore();
    // False when the file cannot be written (logged).
    bool save();

private:
    QString name_;
    QList<QPointer<QWidget>> views_;
};

}  // namespace ui
