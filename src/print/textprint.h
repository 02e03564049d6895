#pragma once
// Plain text lines to a printer, as the text windows print them: a fixed-pitch font, one
// line under the other, a new page when the page is full; no headings or page numbers.

#include <QString>

#include <string>
#include <vector>

class QPrinter;

namespace kesh::print {

// Throws std::runtime_error when the printer cannot be started.
void PrintTextLines(QPrinter& printer, const std::vector<std::string>& lines,
                    const QString& family = QStringLiteral("Courier New"), double points = 9);

} // namespace kesh::print
