#include "Platform/AlertPresenter.h"

#include "Platform/DialogPlacement.h"
#include "Platform/MessageBoxFit.h"

#include <QMessageBox>

namespace quorrin {

void MessageBoxAlertPresenter::present(const QString& message, const QString& informativeText)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Quorrin"), message, QMessageBox::Ok);
    box.setInformativeText(informativeText);
    // Alerts are about the window the user is working in, when there is one.
    placeInFrontOfNotes(box, windowInUse());
    fitMessageBox(box);
    box.exec();
}

} // namespace quorrin
