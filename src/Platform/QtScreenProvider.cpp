#include "Platform/QtScreenProvider.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace quorrin {

namespace {

QList<QScreen*> screensPrimaryFirst()
{
    QList<QScreen*> screens = QGuiApplication::screens();
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        screens.removeAll(primary);
        screens.prepend(primary);
    }
    return screens;
}

// What windows may cover of a screen. A work area the window manager
// announces that leaves nothing of a monitor (as one does for a moment while
// the primary monitor changes) is no work area of it: the whole monitor is.
QRect visibleArea(const QScreen& screen)
{
    const QRect available = screen.availableGeometry();
    return available.isEmpty() ? screen.geometry() : available;
}

} // namespace

std::optional<ScreenCoordinates> QtScreenProvider::coordinates()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return std::nullopt;
    QList<QRectF> geometries;
    for (const QScreen* screen : screens)
        geometries.append(QRectF(screen->geometry()));
    return ScreenCoordinates::forScreens(geometries);
}

QList<QRectF> QtScreenProvider::visibleFrames() const
{
    QList<QRectF> frames;
    const auto conversion = coordinates();
    if (!conversion)
        return frames;
    for (QScreen* screen : screensPrimaryFirst())
        frames.append(conversion->toModel(QRectF(visibleArea(*screen))));
    return frames;
}

QList<QRectF> QtScreenProvider::extents() const
{
    QList<QRectF> extents;
    const auto conversion = coordinates();
    if (!conversion)
        return extents;
    for (QScreen* screen : screensPrimaryFirst()) {
        // The toolkit keeps each screen's origin where its pixels begin and
        // divides only its size by the scale.
        const QRect shown = screen->geometry();
        const QRectF spanned(shown.topLeft(), QSizeF(shown.size()) * std::max(screen->devicePixelRatio(), 1.0));
        extents.append(conversion->toModel(spanned));
    }
    return extents;
}

double QtScreenProvider::desktopTop() const
{
    return coordinates().value_or(ScreenCoordinates()).primaryTop();
}

std::optional<QRectF> QtScreenProvider::mainVisibleFrame() const
{
    const auto conversion = coordinates();
    if (!conversion)
        return std::nullopt;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (QWindow* focus = QGuiApplication::focusWindow(); focus && focus->screen())
        screen = focus->screen();
    return conversion->toModel(QRectF(visibleArea(*screen)));
}

} // namespace quorrin
