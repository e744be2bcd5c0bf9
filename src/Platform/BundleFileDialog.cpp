#include "Platform/BundleFileDialog.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace quorrin {

BundleFileDialog::BundleFileDialog(QWidget* parent, const QString& directory, QStringList bundleSuffixes)
    : QFileDialog(parent, QString(), directory)
    , m_bundleSuffixes(std::move(bundleSuffixes))
{
    // The list enters a folder it activates (double-click, Return) before
    // telling anyone: a bundle entered that way is the document chosen.
    connect(this, &QFileDialog::directoryEntered, this, [this](const QString& path) {
        if (opensFiles() && isBundle(path))
            choose({QDir::cleanPath(path)});
    });
}

void BundleFileDialog::accept()
{
    const QStringList selected = selectedFiles();
    const bool allDocuments = !selected.isEmpty() && std::all_of(selected.begin(), selected.end(), [this](const QString& path) {
        return QFileInfo(path).isFile() || isBundle(path);
    });
    if (opensFiles() && allDocuments) {
        QStringList cleaned;
        for (const QString& path : selected)
            cleaned << QDir::cleanPath(path);
        choose(cleaned);
        return;
    }
    // A plain folder is entered, a missing file reported, as the dialog does.
    QFileDialog::accept();
    if (result() == QDialog::Accepted)
        m_chosen = selectedFiles();
}

bool BundleFileDialog::isBundle(const QString& path) const
{
    const QFileInfo info(QDir::cleanPath(path));
    return info.isDir() && m_bundleSuffixes.contains(info.suffix(), Qt::CaseInsensitive);
}

bool BundleFileDialog::opensFiles() const
{
    return acceptMode() == QFileDialog::AcceptOpen
        && (fileMode() == QFileDialog::ExistingFile || fileMode() == QFileDialog::ExistingFiles);
}

void BundleFileDialog::choose(QStringList paths)
{
    m_chosen = std::move(paths);
    QDialog::accept();
}

} // namespace quorrin
