#include "gui/transfer/transferutil.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QProgressBar>

#include "app/sqlhelpers.h"
#include "print/qtconvert.h"

namespace kesh::gui {

QLabel* NameLabel(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(380);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QDateEdit* DateField(QWidget* parent, bool months) {
    auto* d = new QDateEdit(parent);
    d->setDisplayFormat(months ? QStringLiteral("MM/yyyy") : QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

void FillYearList(QComboBox* list, const std::vector<FiscalYear>& years) {
    list->clear();
    for (const FiscalYear& y : years)
        list->addItem(Q(Utf8Left("[" + std::to_string(y.id) + "]  " + y.descrip, 60)));
    if (!years.empty()) list->setCurrentIndex(0);
}

transfer::ProgressFn ProgressTo(QProgressBar* bar, QLabel* text) {
    return [bar, text](int percent, const std::string& line) {
        bar->setValue(percent);
        text->setText(Q(line));
        // Only painting: the window takes no input while the copy runs.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

}  // namespace kesh::gui
