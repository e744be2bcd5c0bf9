#pragma once

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

namespace quorrin::testing {

// How a message box about to open looks to the user.
struct MessageBoxLook {
    bool shown = false;
    int width = 0;
    // The lines its explanation wraps over, as the label's font draws it.
    int explanationLines = 0;
    // Whether the label is as tall as its text needs.
    bool explanationWhole = false;
};

// Notes how the message box about to open looks, then cancels it.
inline void lookAtMessageBox(MessageBoxLook& look)
{
    QTimer::singleShot(0, [&look] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        look.shown = true;
        look.width = box->width();
        if (const auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
            const QFontMetrics metrics(text->font());
            const auto height = [&](int width) {
                return metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text->text()).height();
            };
            const int line = height(100000);
            look.explanationLines = (height(text->contentsRect().width()) + line / 2) / line;
            look.explanationWhole = text->height() >= text->heightForWidth(text->width());
        }
        box->reject();
    });
}

} // namespace quorrin::testing
