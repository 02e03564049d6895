// The Balance's level filter and its "Suma Nivel k" rows, computed here rather than in the
// layout so that every output of the report (PDF, CSV, spreadsheet) carries the same figures.
#include <array>

#include "reports/reportrows.h"

namespace kesh::reports {

namespace {

class LevelSums {
public:
    explicit LevelSums(const std::array<bool, 6>& levels) : levels_(levels) {}

    bool shows(const AccountRow& r) const {
        return !r.levelSum && r.niv >= 1 && r.niv <= 5 && levels_[r.niv];
    }
    void add(const AccountRow& r) {
        AccountRow& s = sums_[r.niv];
        s.debe += r.debe;
        s.haber += r.haber;
        s.saldo = s.debe - s.haber;
    }
    // The sum row of level k (1..5).
    AccountRow sum(int k) const {
        AccountRow s = sums_[k];
        s.cuenta = s.cuenta2 = "Suma Nivel " + std::to_string(k);
        s.niv = k;
        s.levelSum = true;
        return s;
    }

private:
    std::array<bool, 6> levels_;
    std::array<AccountRow, 6> sums_{};
};

} // namespace

std::vector<AccountRow> WithLevelSums(std::vector<AccountRow> rows,
                                      const std::array<bool, 6>& levels) {
    LevelSums sums(levels);
    std::vector<AccountRow> out;
    out.reserve(rows.size() + 5);
    for (AccountRow& r : rows) {
        if (!sums.shows(r)) continue;
        sums.add(r);
        out.push_back(std::move(r));
    }
    for (int k = 1; k <= 5; ++k) out.push_back(sums.sum(k));
    return out;
}

Rows<AccountRow> WithLevelSums(Rows<AccountRow> rows, const std::array<bool, 6>& levels) {
    struct State {
        Rows<AccountRow> in;
        LevelSums sums;
        size_t next = 0; // next row of `in`
        int level = 0;   // 0 while accounts are read, then the next sum row's level
    };
    auto st = std::make_shared<State>(State{std::move(rows), LevelSums(levels)});
    return std::make_shared<RowStream<AccountRow>>([st](AccountRow& r) {
        while (st->level == 0) {
            if (!st->in->has(st->next)) {
                st->in.reset(); // releases the procedure's cursor
                st->level = 1;
                break;
            }
            const AccountRow row = (*st->in)[st->next];
            st->in->dropBefore(++st->next); // the outer stream keeps what it needs
            if (!st->sums.shows(row)) continue;
            st->sums.add(row);
            r = row;
            return true;
        }
        if (st->level > 5) return false;
        r = st->sums.sum(st->level++);
        return true;
    });
}

std::vector<AccountRow> FetchBalanceWithSums(db::Transaction& tr, const BalanceOptions& o) {
    return WithLevelSums(FetchBalance(tr, o), o.levels);
}

Rows<AccountRow> StreamBalanceWithSums(const std::string& dsn, const BalanceOptions& o) {
    return WithLevelSums(StreamBalance(dsn, o), o.levels);
}

} // namespace kesh::reports
