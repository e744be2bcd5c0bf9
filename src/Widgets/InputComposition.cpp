#include "Widgets/InputComposition.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QWidget>

namespace quorrin {

InputComposition::InputComposition(QWidget& field)
    : QObject(&field)
    , resetInputMethod([] { QGuiApplication::inputMethod()->reset(); })
    , m_field(field)
{
    field.installEventFilter(this);
}

QString InputComposition::preedit() const
{
    // A text edit shows the preedit in the layout of the caret's paragraph,
    // which drops it whenever the text is set anew.
    if (const auto* edit = qobject_cast<const QTextEdit*>(&m_field)) {
        const QTextLayout* layout = edit->textCursor().block().layout();
        return layout ? layout->preeditAreaText() : QString();
    }
    return m_preedit;
}

bool InputComposition::commit()
{
    const QString shown = preedit();
    if (!shown.isEmpty()) {
        QInputMethodEvent commit;
        commit.setCommitString(shown);
        QCoreApplication::sendEvent(&m_field, &commit);
    }
    if (hasInputFocus())
        endInputMethodComposition();
    return !shown.isEmpty();
}

bool InputComposition::hasInputFocus() const
{
    return QGuiApplication::focusObject() == &m_field;
}

void InputComposition::endInputMethodComposition()
{
    if (!resetInputMethod)
        return;
    const QScopedValueRollback resetting(m_resetting, true);
    resetInputMethod();
}

bool InputComposition::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_field || event->type() != QEvent::InputMethod)
        return QObject::eventFilter(watched, event);
    // What the input method commits while it is reset is what the field
    // committed already, or what it no longer showed.
    if (m_resetting)
        return true;
    const auto* input = static_cast<const QInputMethodEvent*>(event);
    const bool wasComposing = !preedit().isEmpty();
    m_preedit = input->preeditString();
    const bool cancelled = wasComposing && input->preeditString().isEmpty() && input->commitString().isEmpty();
    if (cancelled) {
        // After the event is handled: the input method is still in the
        // middle of sending it.
        QTimer::singleShot(0, this, [this] {
            if (preedit().isEmpty() && hasInputFocus())
                endInputMethodComposition();
        });
    }
    return false;
}

} // namespace quorrin
