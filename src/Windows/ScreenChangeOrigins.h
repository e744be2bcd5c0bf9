#pragma once

#include "Domain/WindowFrame.h"

#include <QHash>
#include <QUuid>

#include <optional>

namespace quorrin {

// Where each note stood before a run of screen changes began. One
// reconfiguration passes through screens in between (the whole screen at
// one scale, then a single monitor, then both): a screen pass plans from
// these places, not from where a pass against an in-between screen put the
// note, so only the screens the run ends with decide where a note goes.
class ScreenChangeOrigins {
public:
    // The frame to plan this pass from for a note whose frame is `current`
    // now: its frame before the run, unless something other than a pass
    // (the user, a window manager putting it back) moved it since the last
    // pass placed it; then, as for a note new to the run, `current`.
    WindowFrame origin(const QUuid& id, const WindowFrame& current);
    // A pass put the note at `frame`.
    void placed(const QUuid& id, const WindowFrame& frame);
    // The model's coordinates moved up by `dy` (the desktop's top edge moved).
    void shiftVertically(double dy);
    // The screens settled: the next change starts a run of its own.
    void clear() { m_notes.clear(); }

private:
    struct Origin {
        WindowFrame before;
        std::optional<WindowFrame> placed;
    };
    QHash<QUuid, Origin> m_notes;
};

} // namespace quorrin
