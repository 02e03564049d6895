#include "print/reportprint.h"

#include <QDateTime>

#include <stdexcept>

#include "print/reportlayouts.h"

namespace kesh::print {

std::unique_ptr<ReportDocument> MakeReportDocument(const std::string& key,
                                                   reports::ReportStream rows,
                                                   const AppContext& app,
                                                   const reports::ReportSettings& settings,
                                                   const ReportTexts& texts) {
    auto ctx = MakePrintContext(settings, app.companyData, texts.title, texts.subtitle,
                                texts.printedAt);
    const ReportLayout* layout = FindReportLayout(key);
    if (!layout) throw std::invalid_argument("Informe sin diseño: " + key);
    return std::make_unique<ReportDocument>(ctx, layout->make(key, ctx, std::move(rows), app));
}

std::unique_ptr<ReportDocument> MakeReportDocument(const std::string& key,
                                                   reports::ReportRows rows,
                                                   const AppContext& app,
                                                   const reports::ReportSettings& settings,
                                                   const ReportTexts& texts) {
    return MakeReportDocument(key, reports::StreamOf(std::move(rows)), app, settings, texts);
}

std::string PrintedAtNow() {
    return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy  HH:mm")).toStdString();
}

} // namespace kesh::print
