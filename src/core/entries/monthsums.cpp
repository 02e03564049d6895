#include "entries/monthsums.h"

#include "db/database.h"

namespace kesh::entries {

int FoldMonthlyBalances(db::Transaction& tr) {
    try {
        return int(tr.queryInt("select grupos from pCompactSaldosMes"));
    } catch (const db::DbError& e) {
        // The statement undid its own work; another fold has (or will have) the rows.
        if (e.isLockConflict()) return 0;
        throw;
    }
}

} // namespace kesh::entries
