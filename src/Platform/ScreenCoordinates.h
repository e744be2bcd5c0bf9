#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

namespace quorrin {

// The one conversion between Qt's global coordinates (origin at the top left
// of the virtual desktop, y down) and the model's screen points (y up). The
// model's x is Qt's; its y is flipped about a reference edge.
class ScreenCoordinates {
public:
    // `primaryScreenGeometry`: the screen whose bottom-left corner is the
    // model's origin, in Qt's global coordinates. An empty rectangle flips
    // about y = 0.
    explicit ScreenCoordinates(const QRectF& primaryScreenGeometry = {});

    // The conversion for a desktop of these screens (their full geometries,
    // in any order): x as the desktop has it, y flipped about the lowest
    // bottom edge. It does not depend on which screen is the primary one, so
    // a note keeps its model frame when only the primary changes; a single
    // screen at the desktop's origin spans (0, 0, width, height).
    static ScreenCoordinates forScreens(const QList<QRectF>& screenGeometries);

    QPointF toModel(const QPointF& qtGlobal) const;
    QPointF toQt(const QPointF& model) const;

    // Rectangles keep their size; the top-left corner in Qt becomes the
    // bottom-left corner (minY) in the model and back.
    QRectF toModel(const QRectF& qtGlobal) const;
    QRectF toQt(const QRectF& model) const;

    // The model y of the reference screen's top edge; for a desktop of
    // screens (forScreens), of the desktop's top edge.
    double primaryTop() const { return primary_.height(); }

private:
    QRectF primary_;
};

} // namespace quorrin
