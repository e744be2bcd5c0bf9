/*
 * Runs the notice through three states. failed() moves it to Unsaved and shows the failure.
 * saved() moves it from Unsaved to Saved with a success message. The presenter's close callback
 * then moves Saved to Quiet, or, while still Unsaved, calls onClosedUnsaved. The callback is
 * installed in the constructor and cleared in the destructor, so the presenter never calls into a
 * destroyed notice.
 */
#include "App/SaveFailureNotice.h"

#include <utility>

namespace quorrin {

SaveFailureNotice::SaveFailureNotice(NoticePresenter& notices)
    : m_notices(notices)
{
    m_notices.onClosed = [this] { closed(); };
}

SaveFailureNotice::~SaveFailureNotice()
{
    m_notices.onClosed = nullptr;
}

void SaveFailureNotice::failed(const QString& message)
{
    m_state = State::Unsaved;
    m_failure = message;
    showFailure();
}

void SaveFailureNotice::quitPutOff()
{
    m_quitPutOff = true;
    if (m_state == State::Unsaved)
        showFailure();
}

void SaveFailureNotice::showFailure()
{
    m_notices.show(failedTitle, m_quitPutOff ? m_failure + u'\n' + quitPutOffMessage : m_failure);
}

void SaveFailureNotice::saved()
{
    if (m_state != State::Unsaved)
        return;
    m_state = State::Saved;
    m_failure.clear();
    // exchange clears the put-off quit while choosing the message, so the quitting message is
    // shown only once.
    m_notices.show(savedTitle, std::exchange(m_quitPutOff, false) ? quittingMessage : savedMessage);
}

void SaveFailureNotice::closed()
{
    switch (m_state) {
    case State::Unsaved:
        if (onClosedUnsaved)
            onClosedUnsaved();
        break;
    // Once the notice is Quiet, a later saved() without a new failure shows nothing.
    case State::Saved: m_state = State::Quiet; break;
    case State::Quiet: break;
    }
}

} // namespace quorrin
