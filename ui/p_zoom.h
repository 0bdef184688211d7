#pragma once
// The picture zoom: an item's picture (JPEG) across the window; a click or
// a key closes it.

#include <QByteArray>
#include <QDialog>

class Dataset;
class QLabel;

class Tf_zoom : public QDialog {
    Q_OBJECT
public:
    explicit Tf_zoom(QWidget* parent = nullptr);
    ~Tf_zoom() override;

    // The picture to show, as JPEG bytes; false (and a black window) when
    // the bytes are not a JPEG picture.
    bool setPicture(const QByteArray& jpeg);
    // The PICTURE of the row on which `itemInfo` stands.
    bool setPictureFrom(Dataset& itemInfo);

    QLabel* DBImage1 = nullptr;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

extern Tf_zoom* f_zoom;
