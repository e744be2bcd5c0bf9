#include "Platform/MessageBoxFit.h"

#include "Platform/TextFit.h"

#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSpacerItem>

namespace quorrin {

namespace {

// Wider than this an informative text reads as a banner, not a message: it
// wraps over more lines instead.
constexpr int widestInformativeText = 500;

} // namespace

void fitMessageBox(QMessageBox& box, int minimumWidth, int informativeLines)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        informative->setMinimumWidth(textfit::widthForLines(informative->text(), informative->font(),
                                                            informativeLines, 0, widestInformativeText));
    }
    // A row of its own below everything keeps the box from getting narrower.
    const QMargins margins = grid->contentsMargins();
    grid->addItem(new QSpacerItem(minimumWidth - margins.left() - margins.right(), 0, QSizePolicy::Fixed,
                                  QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace quorrin
