#pragma once
// The per-month sums of the lines (table saldosmes), which the trial balance, the balance,
// the ledger and the accounts list read instead of the lines themselves.
//
// Every line written, changed or deleted, by this program or by any other, adds its amounts
// to the sums of its (year, account, month) through a trigger on pases; the sums reach
// saldosmes when the transaction commits, one row per group the transaction touched. A group
// then holds one row per transaction that touched it until the sums are folded into one row
// per group: the reports and the accounts browser fold before they read.
//
// Bulk writers of this program (imports of vouchers, entries, packages, copies from another
// company, legacy imports, `keshcli generate`): call FoldMonthlyBalances in the writing
// transaction as the last statement before committing it, once per transaction. The company
// is then folded when the transaction commits, so the first report after the import reads
// folded sums at once. Calling it is never needed for the sums to be right, only for them to
// be fast; on a rollback it leaves nothing behind.

namespace kesh::db {
class Transaction;
}

namespace kesh::entries {

// Folds every group of saldosmes that has more than one row, together with the groups the
// transaction itself wrote to. Runs in the caller's transaction (any isolation) and takes
// effect when it commits. When another user folds the same rows at that moment the fold is
// left out (the transaction stays usable; the next fold does it) and 0 is returned; otherwise
// the number of groups folded.
int FoldMonthlyBalances(db::Transaction& tr);

} // namespace kesh::entries
