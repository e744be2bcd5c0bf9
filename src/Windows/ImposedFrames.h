#pragma once

#include <chrono>
#include <optional>

namespace quorrin::imposedFrames {

// When a note window last went through what makes a window manager give it
// a place of its own choosing: being shown (placed as it is mapped), the
// application asking for a frame (answered as the window manager sees fit),
// the screens changing (windows kept on the screens left). Steady-clock
// times.
struct Occasions {
    std::optional<std::chrono::milliseconds> shown;
    std::optional<std::chrono::milliseconds> frameAsked;
    std::optional<std::chrono::milliseconds> screensChanged;
};

// How long after such an occasion a move the window system reports is still
// the window manager's answer to it: a window manager answers at once, but a
// busy machine may hand the answer on late, and no person moves a note
// within moments of it showing.
inline constexpr std::chrono::milliseconds answerTime{1500};

// Whether a move the window system reports `now`, while the window manager
// holds neither the pointer nor the keyboard, is a place it imposed: one
// that answers an occasion, or comes to a window never shown. A move of a
// window shown and settled is one the window manager ran for the user (some
// run their keyboard moves without a grab, and nothing else tells them).
bool isImposed(const Occasions& occasions, std::chrono::milliseconds now);

} // namespace quorrin::imposedFrames
