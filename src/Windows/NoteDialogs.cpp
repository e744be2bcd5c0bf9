/*
 * Builds three modal dialogs for a note window: background opacity, deletion and choosing files to
 * insert. Each is placed in front of the notes relative to the given window and then run with
 * exec. A dismissed dialog yields a neutral result: no value, false, or an empty list.
 */
#include "Windows/NoteDialogs.h"

#include "Platform/DialogFolder.h"
#include "Platform/DialogPlacement.h"
#include "Platform/MessageBoxFit.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace quorrin::notedialogs {

std::optional<int> askOpacity(QWidget* window, int current, bool composited)
{
    QDialog dialog;
    placeInFrontOfNotes(dialog, window);
    dialog.setWindowTitle(QStringLiteral("背景透明度"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* message = new QLabel(QStringLiteral("<b>背景透明度</b>"));
    auto* informative = new QLabel(QStringLiteral("文字和控件保持清晰。范围 20–100%。"));
    auto* slider = new QSlider(Qt::Horizontal);
    // The slider bounds match the 20–100% stated in the text, so a returned value always lies in
    // that range.
    slider->setRange(20, 100);
    slider->setFixedSize(250, 25);
    slider->setValue(current);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("应用"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(message);
    layout->addWidget(informative);
    // The notice appears only without compositing, above the slider, so it explains why a change
    // will not show.
    if (!composited) {
        auto* uncomposited = new QLabel(QStringLiteral("透明效果需要支持窗口合成的桌面；当前桌面未开启窗口合成，便笺以不透明背景显示。"));
        uncomposited->setObjectName(QStringLiteral("uncompositedNotice"));
        uncomposited->setWordWrap(true);
        layout->addWidget(uncomposited);
    }
    layout->addWidget(slider);
    layout->addWidget(buttons);
    // Cancelling or closing the dialog yields no value, which leaves the choice of opacity to the
    // caller.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return slider->value();
}

bool askDeletion(QWidget* window)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("删除这张便笺？"),
                    QStringLiteral("删除这张便笺？"));
    placeInFrontOfNotes(box, window);
    box.setInformativeText(QStringLiteral("只有此操作会将便笺移至最近删除。关闭或退出会保留有内容的便笺；空白草稿不保存。"));
    QPushButton* remove = box.addButton(QStringLiteral("删除便笺"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(remove);
    fitMessageBox(box);
    box.exec();
    // Only the delete button confirms. Cancel, Escape or closing the box all give false.
    return box.clickedButton() == remove;
}

QStringList askAttachments(QWidget* window, DialogFolder& folder)
{
    // The dialog opens in the folder's start directory and has no parent widget; placement comes
    // from placeInFrontOfNotes.
    QFileDialog dialog(nullptr, QStringLiteral("选择图片或 PDF"), folder.start());
    placeInFrontOfNotes(dialog, window);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // Any file may be chosen: images and PDFs become attachments, documents
    // are imported and every other file goes to the note's file shelf.
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("插入"));
    // A cancelled dialog returns an empty list and leaves the folder unchanged.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    folder.remember(dialog.selectedFiles());
    return dialog.selectedFiles();
}

} // namespace quorrin::notedialogs
