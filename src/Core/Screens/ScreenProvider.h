#pragma once

#include <QList>
#include <QRectF>

#include <optional>
#include <utility>

namespace quorrin {

// The screens as the model sees them: rectangles in screen points with y
// growing upwards; a single screen spans (0, 0, width, height), and which
// screen is the main one does not move the origin.
// Visible frames leave out panels and docks that the desktop reserves.
class ScreenProvider {
public:
    virtual ~ScreenProvider() = default;

    // Visible frames of all screens, main screen first, then in system order.
    virtual QList<QRectF> visibleFrames() const = 0;

    // The visible frame of the screen new windows should appear on; nothing
    // when no screen is attached.
    virtual std::optional<QRectF> mainVisibleFrame() const = 0;

    // The model y of the desktop's top edge. The y axis grows upwards from
    // the screens' lowest edge, so when that edge moves (another resolution,
    // a taller monitor gone) a window the desktop keeps in place gets a model
    // y larger by the change of this value.
    virtual double desktopTop() const = 0;

    // What each screen holds of the plane stored frames are in, in the order
    // of visibleFrames(). A screen drawing at a scale above one shows less of
    // the plane than its pixels span: the screens keep their places in
    // pixels, so the part between its visible frame and the next screen is
    // still its own. Where the scale is one, the visible frames.
    virtual QList<QRectF> extents() const { return visibleFrames(); }
};

// A fixed set of screens: for tests, and for runs without a display.
class FixedScreenProvider final : public ScreenProvider {
public:
    FixedScreenProvider() = default;
    explicit FixedScreenProvider(QList<QRectF> visibleFrames)
        : frames_(std::move(visibleFrames))
    {
    }

    QList<QRectF> visibleFrames() const override { return frames_; }

    std::optional<QRectF> mainVisibleFrame() const override
    {
        if (frames_.isEmpty())
            return std::nullopt;
        return frames_.front();
    }

    double desktopTop() const override { return top_; }
    QList<QRectF> extents() const override { return extents_.isEmpty() ? frames_ : extents_; }

    void setVisibleFrames(QList<QRectF> frames) { frames_ = std::move(frames); }
    void setExtents(QList<QRectF> extents) { extents_ = std::move(extents); }
    void setDesktopTop(double top) { top_ = top; }

private:
    QList<QRectF> frames_;
    QList<QRectF> extents_;
    double top_ = 0;
};

} // namespace quorrin
