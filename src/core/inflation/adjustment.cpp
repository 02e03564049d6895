#include "inflation/adjustment.h"

#include <cstdio>

namespace kesh::inflation {

std::optional<MissingIndex> FindMissingIndex(db::Transaction& tr, int yearId, Date from, Date to) {
    db::Statement s = tr.prepare("select cod, cod2, cuenta, serie, mes, ano from pAjusteFalta(?, ?, ?)");
    s.open({yearId, from, to});
    if (!s.next()) return std::nullopt;
    MissingIndex m;
    m.cod = s.getText("COD");
    m.cod2 = s.getText("COD2");
    m.cuenta = s.getText("CUENTA");
    m.serie = static_cast<int>(s.getInt("SERIE"));
    m.mes = static_cast<int>(s.getInt("MES"));
    m.ano = static_cast<int>(s.getInt("ANO"));
    return m;
}

std::string MissingIndexText(const MissingIndex& m) {
    char month[16];
    std::snprintf(month, sizeof month, "%02d-%04d", m.mes, m.ano);
    return "Falta el índice de ajuste de " + std::string(month) + " (serie " +
           std::to_string(m.serie) + ") para la cuenta " + m.cod2 + " " + m.cuenta +
           ". Cárguelo en \"Indices de ajuste...\" antes de calcular el ajuste.";
}

void CheckIndices(db::Transaction& tr, int yearId, Date from, Date to) {
    if (auto m = FindMissingIndex(tr, yearId, from, to)) throw MissingIndexError(*m);
}

void CheckIndices(const std::string& dsn, int yearId, Date from, Date to) {
    db::WithTransaction(dsn, [&](db::Transaction& tr) { CheckIndices(tr, yearId, from, to); });
}

AdjustmentEntry BuildAdjustmentEntry(db::Transaction& tr, int yearId, Date from, Date to,
                                     Date entryDate, const std::string& adjustmentCode) {
    CheckIndices(tr, yearId, from, to);
    AdjustmentEntry e;
    e.fecha = entryDate;
    e.descrip = "Asiento de ajuste por inflación " + from.toDisplay() + " - " + to.toDisplay();
    struct Account {
        std::string cod, cuenta;
    };
    std::vector<Account> accounts;
    {
        db::Statement s = tr.prepare("select id, cod, cuenta, ajus from cuentas where (ajus > 0) order by cod");
        s.open();
        while (s.next()) accounts.push_back({s.getText("COD"), s.getText("CUENTA")});
    }
    db::Statement sum = tr.prepare("select sum(diferencia) from pajuste2(?, ?, ?, ?)");
    Amount balance; // debits minus credits of the lines written
    int nro = 0;
    for (const Account& a : accounts) {
        sum.open({yearId, from, to, a.cod});
        Amount amount = sum.next() ? -sum.getAmount(0) : Amount();
        sum.close();
        char dh = 'D';
        if (amount.cents() <= 0) {
            dh = 'C';
            amount = -amount;
        }
        if (amount.cents() <= 0) continue;
        e.lines.push_back({++nro, a.cod, a.cuenta, dh, amount, {}});
        balance = dh == 'D' ? balance + amount : balance - amount;
    }
    char dh = 'C';
    if (balance.cents() <= 0) {
        dh = 'D';
        balance = -balance;
    }
    if (balance.cents() > 0) {
        const std::string name =
            tr.queryText("select cuenta from cuentas where cod = ?", {adjustmentCode});
        e.lines.push_back({++nro, adjustmentCode, name, dh, balance, {}});
    }
    return e;
}

} // namespace kesh::inflation
