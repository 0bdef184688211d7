/*
 * Shows one item picture stretched over a fixed 688 by 453 window. A mouse press, or Escape,
 * Return, Enter or Space, accepts the dialog. The picture comes either as JPEG bytes or from the
 * PICTURE field of a dataset's current row. Anything that does not decode clears the label, which
 * then shows its deep theme background.
 */
#include "ui/p_zoom.h"

#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "data/dataset.h"
#include "ui/theme.h"
#include "ui/touchkeys.h"

Tf_zoom* f_zoom = nullptr;

Tf_zoom::Tf_zoom(QWidget* parent) : QDialog(parent, ui::dialogFlags(false, false, false)) {
    setObjectName(QStringLiteral("f_zoom"));
    if (!f_zoom) f_zoom = this;
    setWindowTitle(QStringLiteral("Zoom"));
    setFixedSize(688, 453);

    DBImage1 = new QLabel(this);
    DBImage1->setObjectName(QStringLiteral("DBImage1"));
    DBImage1->setScaledContents(true);  // stretched over the window
    DBImage1->setAutoFillBackground(true);
    QPalette pal = DBImage1->palette();
    pal.setColor(QPalette::Window, ui::theme::kDeep);
    DBImage1->setPalette(pal);
    // Mouse presses pass through the label to the dialog, whose mousePressEvent closes it.
    DBImage1->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(DBImage1);
}

Tf_zoom::~Tf_zoom() {
    if (f_zoom == this) f_zoom = nullptr;
}

bool Tf_zoom::setPicture(const QByteArray& jpeg) {
    QImage image;
    // Empty bytes are refused before decoding, and a failure clears any earlier picture so it does
    // not stay up for another item.
    if (jpeg.isEmpty() || !image.loadFromData(jpeg, "JPEG")) {
        DBImage1->clear();
        return false;
    }
    DBImage1->setPixmap(QPixmap::fromImage(image));
    return true;
}

bool Tf_zoom::setPictureFrom(Dataset& itemInfo) {
    // A closed or empty dataset and a missing PICTURE field all end in setPicture on empty bytes,
    // which returns false.
    if (!itemInfo.isActive() || itemInfo.isEmpty()) return setPicture({});
    const Field* f = itemInfo.findField(QStringLiteral("PICTURE"));
    return setPicture(f ? f->value().toBlob() : QByteArray());
}

void Tf_zoom::mousePressEvent(QMouseEvent*) {
    accept();
}

void Tf_zoom::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            accept();
            return;
        default:
            QDialog::keyPressEvent(e);
    }
}
