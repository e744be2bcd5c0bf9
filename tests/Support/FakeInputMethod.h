#pragma once

#include "Widgets/InputComposition.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QWidget>

namespace quorrin::testing {

// An input method composing in one field, as the two kinds on the desktop
// behave. It holds the composition it shows apart from the field, and hands
// what it holds over when the focus leaves the field. One kind commits what
// it holds when reset, the other drops it; one kind forgets a composition
// the user cancels, the other keeps the last preedit it showed.
class FakeInputMethod {
public:
    enum class Kind {
        CommitsOnReset, // keeps nothing once cancelled
        KeepsCancelled, // drops what it holds when reset
    };

    FakeInputMethod(QWidget& field, InputComposition& composition, Kind kind)
        : m_field(field)
        , m_kind(kind)
    {
        composition.resetInputMethod = [this] { reset(); };
    }

    void compose(const QString& preedit)
    {
        m_held = preedit;
        QInputMethodEvent event(preedit, {});
        QCoreApplication::sendEvent(&m_field, &event);
    }
    void cancel()
    {
        if (m_kind == Kind::CommitsOnReset)
            m_held.clear();
        QInputMethodEvent event;
        QCoreApplication::sendEvent(&m_field, &event);
    }
    void choose(const QString& text)
    {
        m_held.clear();
        send(text);
    }
    void focusLeaves() { handOver(); }
    int resets() const { return m_resets; }
    const QString& held() const { return m_held; }

private:
    void reset()
    {
        ++m_resets;
        if (m_kind == Kind::CommitsOnReset)
            handOver();
        m_held.clear();
    }
    void handOver()
    {
        if (m_held.isEmpty())
            return;
        send(std::exchange(m_held, QString()));
    }
    void send(const QString& text)
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(&m_field, &event);
    }

    QWidget& m_field;
    Kind m_kind;
    QString m_held;
    int m_resets = 0;
};

} // namespace quorrin::testing
