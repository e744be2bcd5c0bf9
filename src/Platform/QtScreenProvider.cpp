#include "Platform/QtScreenProvider.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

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
        frames.append(conversion->toModel(QRectF(screen->availableGeometry())));
    return frames;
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
    return conversion->toModel(QRectF(screen->availableGeometry()));
}

} // namespace quorrin
