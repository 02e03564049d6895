#include "gui/app/spanish.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kesh::gui {

bool UseArgentineSpanish(QCoreApplication& app) {
    const QLocale es(QStringLiteral("es_AR"));
    QLocale::setDefault(es);
    // Owned by the application: translators must live as long as it does.
    auto* qt = new QTranslator(&app);
    if (!qt->load(es, QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    return QCoreApplication::installTranslator(qt);
}

} // namespace kesh::gui
