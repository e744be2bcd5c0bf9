/*
 * Converts between Qt's top-down global coordinates and the model's bottom-up ones by flipping y
 * about the bottom edge of a reference rectangle and shifting x by its left edge.
 */
#include "Platform/ScreenCoordinates.h"

#include <algorithm>

namespace quorrin {

ScreenCoordinates::ScreenCoordinates(const QRectF& primaryScreenGeometry)
    : primary_(primaryScreenGeometry)
{
}

ScreenCoordinates ScreenCoordinates::forScreens(const QList<QRectF>& screenGeometries)
{
    // Starts at 0, so the flip line is never above y = 0; with no screens it is y = 0.
    double bottom = 0;
    for (const QRectF& screen : screenGeometries)
        bottom = std::max(bottom, screen.y() + screen.height());
    return ScreenCoordinates(QRectF(0, 0, 0, bottom));
}

QPointF ScreenCoordinates::toModel(const QPointF& qtGlobal) const
{
    return {qtGlobal.x() - primary_.x(), primary_.y() + primary_.height() - qtGlobal.y()};
}

QPointF ScreenCoordinates::toQt(const QPointF& model) const
{
    return {model.x() + primary_.x(), primary_.y() + primary_.height() - model.y()};
}

QRectF ScreenCoordinates::toModel(const QRectF& qtGlobal) const
{
    // The Qt bottom edge becomes the model's minY: with bottom 1080, Qt (100, 80, 200, 300) ends
    // at 380 and becomes model (100, 700, 200, 300).
    const QPointF bottomLeft = toModel(QPointF(qtGlobal.x(), qtGlobal.y() + qtGlobal.height()));
    return {bottomLeft.x(), bottomLeft.y(), qtGlobal.width(), qtGlobal.height()};
}

QRectF ScreenCoordinates::toQt(const QRectF& model) const
{
    const QPointF topLeft = toQt(QPointF(model.x(), model.y() + model.height()));
    return {topLeft.x(), topLeft.y(), model.width(), model.height()};
}

} // namespace quorrin
