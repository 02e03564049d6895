#pragma once
// "Posición IVA" as one composite report: sales, purchases, the VAT retentions and
// perceptions with the block "POSICION IVA DEL MES", the gross-income detail and the gross
// income by province, one section after the other under the common report frame.

#include <memory>

#include "print/bandengine.h"
#include "print/reportprint.h"
#include "vouchers/vatposition.h"

namespace kesh::print {

std::unique_ptr<BandLayout> PositionLayout(std::shared_ptr<const PrintContext> ctx,
                                           std::shared_ptr<const vouchers::VatPosition> position);

// The document: report key "PosicionIva", the dialog's title and subtitle.
std::unique_ptr<ReportDocument> MakePositionDocument(
    std::shared_ptr<const vouchers::VatPosition> position, const AppContext& app,
    const reports::ReportSettings& settings, const ReportTexts& texts);

} // namespace kesh::print
