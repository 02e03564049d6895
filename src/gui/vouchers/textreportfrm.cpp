#include "gui/vouchers/textreportfrm.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPrinter>
#include <QVBoxLayout>

#include <fstream>

#include "gui/widgets/dialogs.h"
#include "print/qtconvert.h"
#include "print/textprint.h"
#include "vouchers/missingnumbers.h"

namespace kesh::gui {

std::function<void(const std::vector<std::string>&)> TTextReportForm::printHook;
std::function<QString()> TTextReportForm::savePathHook;

TTextReportForm::TTextReportForm(const QString& caption, const QString& family, QWidget* parent)
    : QDialog(parent), family_(family) {
    setWindowTitle(caption);
    Memo = new QPlainTextEdit(this);
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont f(family);
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    if (!QFontInfo(f).fixedPitch()) f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    Memo->setFont(f);
    BtImprimir = new QPushButton(QStringLiteral(" Imprimir"), this);
    BtGuardar = new QPushButton(QStringLiteral(" Guardar"), this);
    BtCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(BtImprimir);
    row->addWidget(BtGuardar);
    row->addWidget(BtCancelar);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(Memo);
    lay->addLayout(row);
    resize(820, 560);
    connect(BtImprimir, &QPushButton::clicked, this, &TTextReportForm::BtImprimirClick);
    connect(BtGuardar, &QPushButton::clicked, this, &TTextReportForm::BtGuardarClick);
    connect(BtCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TTextReportForm::setLines(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    QStringList text;
    for (const std::string& l : lines_) text << Q(l);
    Memo->setPlainText(text.join('\n'));
}

void TTextReportForm::BtImprimirClick() {
    try {
        if (printHook) {
            printHook(lines_);
        } else {
            QPrinter printer;
            print::PrintTextLines(printer, lines_, family_);
        }
    } catch (const std::exception& e) {
        ShowError(this, Q(e.what()));
        return;
    }
    ShowMessage(this, QStringLiteral("Se envió a la impresora un informe con %1 lineas.")
                          .arg(lines_.size()));
    accept();
}

void TTextReportForm::BtGuardarClick() {
    const QString path =
        savePathHook ? savePathHook()
                     : QFileDialog::getSaveFileName(this, QString(), QString(),
                                                    QStringLiteral("Archivos de texto (*.txt)"));
    if (!path.isEmpty()) {
        QString file = path;
        if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".txt");
        std::ofstream out(file.toStdString(), std::ios::binary);
        for (const std::string& l : lines_) out << l << "\r\n";
        out.close();
        if (!out) {
            ShowError(this, QStringLiteral("No se pudo escribir %1").arg(file));
            return;
        }
    }
    accept();
}

TFaltaForm::TFaltaForm(const AppContext& ctx, QWidget* parent)
    : TTextReportForm(QStringLiteral("DISCONTINUIDAD EN EMISION DE COMPROBANTES"),
                      QStringLiteral("Lucida Console"), parent),
      ctx_(ctx) {}

void TFaltaForm::showEvent(QShowEvent* e) {
    TTextReportForm::showEvent(e);
    try {
        setLines(vouchers::MissingNumbersReport(ctx_.companyPath, ctx_.currentEj.id));
    } catch (const std::exception& ex) {
        setLines({});
        ShowError(this, Q(ex.what()));
    }
}

} // namespace kesh::gui
