#pragma once
// The program speaks Spanish as it is written in Argentina, whatever the session's locale:
// dates dd/mm/yyyy, month and day names of the calendars, and Qt's own texts (file dialogs,
// standard buttons, context menus of the fields) from Qt's Spanish translations.

class QCoreApplication;

namespace kesh::gui {

// Sets QLocale("es_AR") as the default and installs Qt's Spanish translations on the
// application. False when the translations are not installed (the screens still work,
// with Qt's own texts in English).
bool UseArgentineSpanish(QCoreApplication& app);

} // namespace kesh::gui
