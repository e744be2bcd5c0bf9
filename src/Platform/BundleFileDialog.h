#pragma once

#include <QFileDialog>
#include <QStringList>

namespace quorrin {

// A file dialog that opens existing files and takes a folder whose suffix
// names a bundle document (an RTFD) as one document: choosing it with the
// accept button, typing its name and Return, or double-clicking it choose it
// instead of entering it. Other folders are entered as usual.
class BundleFileDialog final : public QFileDialog {
public:
    // `bundleSuffixes` without the full stop, in any case.
    BundleFileDialog(QWidget* parent, const QString& directory, QStringList bundleSuffixes);

    // What the user chose, once the dialog was accepted.
    QStringList chosenPaths() const { return m_chosen; }

    void accept() override;

private:
    bool isBundle(const QString& path) const;
    bool opensFiles() const;
    void choose(QStringList paths);

    QStringList m_bundleSuffixes;
    QStringList m_chosen;
};

} // namespace quorrin
