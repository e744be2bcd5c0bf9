#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QSet>

#include <functional>

#include <cstdint>

namespace quorrin {

// Holds back the first paint of windows while the application is about to
// quit. Thousands of windows mapped at a launch queue as many first exposes;
// each paint fills a new pixel buffer and waits for the X server, and the
// toolkit handles the whole queue before it looks for anything else: a
// termination signal would be read seconds late, and the quit would wait for
// windows nobody will see. While `quitting` says so (asked at each expose,
// it can see a signal not read yet), the first expose of a window not painted
// yet is dropped: the queue is soon worked through and the quit goes on. Should the quit
// not happen, `quitWithdrawn` has the X server expose those windows again.
// Off X11 it does nothing.
class FirstPaintGate final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit FirstPaintGate(std::function<bool()> quitting, QObject* parent = nullptr);
    ~FirstPaintGate() override;

    void quitWithdrawn();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // Whether the expose of `window` goes through: always outside a quit,
    // else only for a window painted before. Records what it decided.
    bool letThrough(std::uint32_t window, bool quitting);

private:
    std::function<bool()> m_quitting;
    QSet<std::uint32_t> m_painted;
    QSet<std::uint32_t> m_heldBack;
};

} // namespace quorrin
