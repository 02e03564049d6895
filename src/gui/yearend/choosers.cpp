#include "gui/yearend/choosers.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

namespace kesh::gui {
namespace {
ChooserHook& hook() {
    static ChooserHook h;
    return h;
}
} // namespace

void SetChooserHook(ChooserHook h) { hook() = std::move(h); }

QString ChooseFolder(QWidget* parent, const QString& title, const QString& startDir) {
    if (hook()) return hook()(title);
    return QFileDialog::getExistingDirectory(parent, title, startDir);
}

QString ChooseZipFile(QWidget* parent, const QString& startDir) {
    const QString title = QStringLiteral("Recuperar Respaldo");
    if (hook()) return hook()(title);
    QFileDialog dlg(parent, title, startDir, QStringLiteral("Archivos comprimidos (*.zip)"));
    dlg.setDefaultSuffix(QStringLiteral("zip"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    // The copies side by side with their size and date, every column whole.
    dlg.setViewMode(QFileDialog::Detail);
    dlg.resize(900, 520);
    if (auto* list = dlg.findChild<QTreeView*>()) {
        list->header()->setStretchLastSection(false);
        list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().first();
}

} // namespace kesh::gui
