/*
 * Draws a button as its image alone, stretched over the button's rectangle; with no image it
 * paints nothing, leaving the background visible.
 */
#include "bridge/app/widgets.h"

#include <QPainter>

ImageButton::ImageButton(QWidget* parent) : QAbstractButton(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void ImageButton::setImage(const QPixmap& image) {
    image_ = image;
    update();
}

void ImageButton::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect(), image_);
}
