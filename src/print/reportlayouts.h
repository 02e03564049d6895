#pragma once
// The print half of the report catalog (see reports/reportcatalog.h): report key -> the band
// layout of its PDF, preview and printout. One line per report in kReportLayouts.

#include <memory>
#include <span>
#include <string_view>

#include "print/layouts.h"
#include "reports/reportjob.h"

namespace kesh::print {

// Lays the report's rows out with the options of the running program (kesh.ini, report
// period). Throws std::invalid_argument when the rows are not of the layout's type.
using MakeLayout = std::unique_ptr<BandLayout> (*)(std::string_view key, Ctx ctx,
                                                   reports::ReportStream rows,
                                                   const AppContext& app);

struct ReportLayout {
    std::string_view key;
    MakeLayout make;
};

// Every report layout, one per report descriptor.
std::span<const ReportLayout> AllReportLayouts();
// nullptr for a key without a layout.
const ReportLayout* FindReportLayout(std::string_view key);

} // namespace kesh::print
