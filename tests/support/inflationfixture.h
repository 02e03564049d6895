#pragma once
// The report fixture (support/reportfixture.h) with an inflation adjustment to compute: indexes
// for 2025 in series 1 (100 in January to 110 in December) and series 2 (50 to 55), and four
// more accounts with movements in 2025:
//   4.1 Bienes (series 1)  credit 1000 on 15/01 (#20)   -> E = 1000 x 110/100 - 1000 = 100
//   4.2 Cero   (series 1)  debit 200 on 05/12 (#22)     -> E = 0 (origin = closing month)
//   4.3 Deudas (series 2)  debit 400 on 20/01 (#21)     -> E = -400 x 55/50 + 400 = -40
//   4.9 R.E.I. (not adjustable): the adjustment account, 00040009.
// The counterpart of every movement is Caja.

#include "support/reportfixture.h"

namespace kesh::test {

ReportFixture MakeInflationFixture(const std::string& name);

} // namespace kesh::test
