#include "print/textprint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include <stdexcept>

namespace kesh::print {

void PrintTextLines(QPrinter& printer, const std::vector<std::string>& lines,
                    const QString& family, double points) {
    QPainter p;
    if (!p.begin(&printer)) throw std::runtime_error("No se pudo iniciar la impresión.");
    QFont font(family);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(points);
    p.setFont(font);
    const QFontMetricsF fm(font, &printer);
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const double lh = fm.lineSpacing();
    double y = fm.ascent();
    for (const std::string& l : lines) {
        if (y > page.height()) {
            printer.newPage();
            y = fm.ascent();
        }
        p.drawText(QPointF(0, y), QString::fromStdString(l).replace('\t', QStringLiteral("    ")));
        y += lh;
    }
    p.end();
}

} // namespace kesh::print
