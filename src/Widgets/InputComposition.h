#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace quorrin {

// The input method's composition in one text field: what the field shows of
// it, and the application's own ending of it.
//
// A composition the application ends (closing, quitting, a command) is
// committed as the field shows it, once, and the input method is then reset,
// whatever it hands over of its own on the way dropped: input methods that
// keep the composition after the field took it would otherwise commit it a
// second time when the field loses the focus. A composition the user
// cancelled leaves the input method with nothing to commit either: some keep
// the last preedit they showed and hand it over once the focus leaves.
class InputComposition final : public QObject {
public:
    // Follows the input method's events to `field`; the field owns it.
    explicit InputComposition(QWidget& field);

    // Resets the input method of the focused field (the application's own
    // by default; tests put a stand-in here).
    std::function<void()> resetInputMethod;

    // The composition the field shows; empty when there is none.
    QString preedit() const;
    // Commits the composition the field shows, as it shows it, and leaves
    // the input method with none. Nothing is committed when the field shows
    // no composition. True when text was committed.
    bool commit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool hasInputFocus() const;
    // Resets the input method, dropping what it commits on the way.
    void endInputMethodComposition();

    QWidget& m_field;
    // The preedit of a field that keeps it to itself (a line edit).
    QString m_preedit;
    bool m_resetting = false;
};

} // namespace quorrin
