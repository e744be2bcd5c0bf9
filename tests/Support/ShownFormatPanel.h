#pragma once

#include "Editor/FormatPanel.h"

#include <QObject>

namespace quorrin::testing {

// A format panel that only remembers whether it is on the screen.
class ShownFormatPanel final : public QObject, public FormatPanel {
public:
    void show(const QRectF&, QWidget&) override { shown = true; }
    void hide() override { shown = false; }
    bool isShown() const override { return shown; }
    bool isExpanded() const override { return false; }
    void refreshBar() override {}

    bool shown = false;
};

} // namespace quorrin::testing
