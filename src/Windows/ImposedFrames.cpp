#include "Windows/ImposedFrames.h"

namespace quorrin::imposedFrames {

namespace {

bool isRecent(const std::optional<std::chrono::milliseconds>& at, std::chrono::milliseconds now)
{
    // A time after `now` comes from a clock that went back: still recent.
    return at && now - *at <= answerTime;
}

} // namespace

bool isImposed(const Occasions& occasions, std::chrono::milliseconds now)
{
    return !occasions.shown || isRecent(occasions.shown, now) || isRecent(occasions.frameAsked, now)
        || isRecent(occasions.screensChanged, now);
}

} // namespace quorrin::imposedFrames
