#pragma once
// Ayuda > "&Contenido": the installed help pages in the program's own window, so the help is
// there on any machine, with or without a desktop browser. Links between the pages follow in
// the same window; "Abrir en el navegador" hands the page shown to the desktop browser.

#include <QDialog>

class QPushButton;
class QTextBrowser;

namespace kesh::gui {

class TAyudaFrm : public QDialog {
    Q_OBJECT
public:
    TAyudaFrm(const QString& indexPath, QWidget* parent = nullptr);

    // Shows the help window (one for the whole program) on `indexPath`, raising it when it is
    // already open. Returns it.
    static TAyudaFrm* Show(QWidget* parent, const QString& indexPath);

    QTextBrowser* Browser = nullptr;
    QPushButton* BtnNavegador = nullptr;
    QPushButton* BtnCerrar = nullptr;

private:
    void BtnNavegadorClick();
};

} // namespace kesh::gui
