// "Posición IVA": the statement's computation and its sections over the demo company.
#include <gtest/gtest.h>

#include "db/database.h"
#include "support/testsupport.h"
#include "vouchers/vatbooks.h"
#include "vouchers/vatposition.h"

using namespace kesh;
using namespace kesh::vouchers;

namespace {

Amount U(int64_t units) { return Amount::fromUnits(units); }

TEST(VatPosition, ComputationCases) {
    struct Case {
        int df, cf, ed1, ed2, ed3, retc, perc, retv;
        int a, b, c;
        bool debit, pay;
    };
    const Case cases[] = {
        {1000, 400, 100, 50, 0, 20, 30, 10, 500, 450, 390, true, true},
        {400, 1000, 0, 50, 0, 0, 0, 0, -600, -50, -50, false, false},
        {100, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, true, true},
        {1000, 0, 0, 0, 200, 900, 0, 0, 800, 800, -100, true, false},
    };
    for (const Case& k : cases) {
        const PositionFigures f = ComputePosition(U(k.df), U(k.cf), U(k.ed1), U(k.ed2), U(k.ed3),
                                                  U(k.retc), U(k.perc), U(k.retv), U(77));
        EXPECT_EQ(f.a, U(k.a)) << k.df;
        EXPECT_EQ(f.b, U(k.b)) << k.df;
        EXPECT_EQ(f.c, U(k.c)) << k.df;
        EXPECT_EQ(f.debitDifference(), k.debit);
        EXPECT_EQ(f.toPay(), k.pay);
    }
}

struct Demo {
    std::string dsn = test::CopyTemplate("demo0.fdb", "posiva");
    int year = int(db::WithTransaction(
        dsn, [](db::Transaction& tr) { return tr.queryInt("select min(id) from ejerc"); }));
};

TEST(VatPosition, DemoMonthAddsUpWithTheBooks) {
    Demo demo;
    const int month = MonthIndex(2026, 3);
    PositionInputs in{demo.year, month, U(100), U(50), U(0)};
    const VatPosition p = ReadVatPosition(demo.dsn, in);
    const auto book = [&](VoucherSide side) {
        return SumVatBook(db::WithTransaction(demo.dsn, [&](db::Transaction& tr) {
            return FetchVatBook(tr, {demo.year, side, month, {}});
        }));
    };
    const VatBookTotals sales = book(VoucherSide::Sales), purchases = book(VoucherSide::Purchases);
    EXPECT_EQ(p.figures.df, sales.at(2) + sales.at(3));
    EXPECT_EQ(p.figures.cf, purchases.at(2) + purchases.at(3));
    EXPECT_EQ(p.salesTotals.total, sales.at(12));
    EXPECT_EQ(p.purchaseTotals.total, purchases.at(12));
    EXPECT_EQ(p.purchaseTotals.neto, purchases.at(1));
    EXPECT_EQ(p.vatTotals.perc, purchases.at(6));
    EXPECT_EQ(p.ibTotals.perc, purchases.at(8));
    EXPECT_EQ(p.ibTotals.perv, sales.at(8));
    EXPECT_EQ(p.figures.a, p.figures.df - p.figures.cf - U(100));
    EXPECT_EQ(p.figures.c, p.figures.a - U(50) - p.vatTotals.retc - p.vatTotals.perc -
                               p.vatTotals.retv);
    EXPECT_EQ(p.salesRates.first, 21.0);
    EXPECT_EQ(p.salesRates.second, 10.5);
    // Gross income: the groups add up to the grand totals, less the purchase perceptions.
    ASSERT_FALSE(p.provinces.empty());
    Amount apagar;
    for (const ProvinceGroup& g : p.provinces) apagar += g.apagar;
    EXPECT_EQ(p.ibApagar, apagar - p.ibTotals.perc);
    EXPECT_TRUE(p.warnings.empty());

    const auto text = VatPositionText(demo.dsn, in, {}, "POSICION IVA", PositionSubtitle(month));
    EXPECT_EQ(text[1], "Periodo : 03/2026");
    bool block = false;
    for (const auto& l : text) block = block || l == "POSICION IVA DEL MES";
    EXPECT_TRUE(block);
}

TEST(VatPosition, EmptyMonthStillComputesFromTheCredits) {
    Demo demo;
    PositionInputs in{demo.year, MonthIndex(2030, 1), U(100), U(50), U(10)};
    const VatPosition p = ReadVatPosition(demo.dsn, in);
    EXPECT_TRUE(p.sales.empty());
    EXPECT_TRUE(p.vatDetail.empty());
    EXPECT_EQ(p.figures.a, -U(110));
    EXPECT_EQ(p.figures.c, -U(50));
}

TEST(VatPosition, ConceptWithoutAccountIsNamed) {
    Demo demo;
    db::WithTransaction(demo.dsn, [](db::Transaction& tr) {
        const ConceptLists l = ReadConceptLists(tr, VoucherSide::Sales);
        ConceptSet set = ParseConceptSet(l);
        set.at(2).code.clear();
        WriteConceptLists(tr, VoucherSide::Sales, FormatConceptSet(set));
    });
    const VatPosition p = ReadVatPosition(demo.dsn, {demo.year, MonthIndex(2026, 3), {}, {}, {}});
    ASSERT_EQ(p.warnings.size(), 1u);
    EXPECT_EQ(p.warnings[0], "Ventas: el concepto 2 (IVA 21) no tiene cuenta asignada.");
}

} // namespace
