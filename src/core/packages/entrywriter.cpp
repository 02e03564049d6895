#include "packages/entrywriter.h"

#include "app/sqlhelpers.h"
#include "entries/entries.h"

namespace kesh::packages {

namespace {
// Widths of the columns the texts go to.
constexpr std::size_t kDescripWidth = 60;
constexpr std::size_t kDetalleWidth = 30;
constexpr std::size_t kCodProvWidth = 20;
constexpr std::size_t kTipoWidth = 5;
constexpr std::size_t kNroWidth = 12;

db::Value DateOrNull(const std::optional<Date>& d) {
    return d && !d->isZero() ? db::Value(*d) : db::Value();
}
}  // namespace

EntryWriter::EntryWriter(db::Transaction& tr, int year)
    : tr_(tr),
      year_(year),
      aux_(tr.prepare("insert into auxasi (codprov, mes, tipo, porib, poriva, porivan, calc, nro, nro2) "
                      "values (?, ?, ?, ?, ?, ?, ?, ?, ?) returning id")),
      head_(tr.prepare("insert into asientos (num, idej, clase, descrip, fecha, fechav, idaux) "
                       "values (?, ?, ?, ?, ?, ?, ?) returning id")),
      line_(tr.prepare("insert into pases (cod, idasi, idej, nro, nconcep, dh, detalle, importe, "
                       "fecha, fechav) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) returning id")),
      print_(tr.prepare("update asientos set checksum = ?, npas = ?, importe = ? where id = ?")) {
    open_ = entries::LockYear(tr_, year_);
    if (open_)
        next_ = int(tr_.queryInt("select coalesce(max(num), 0) from asientos where idej = ?", {year_})) + 1;
}

int EntryWriter::write(const NewEntry& e) {
    if (!open_) throw db::DbError(entries::kMsgClosedYear);
    int64_t idaux = 0;
    if (e.voucher) {
        const VoucherKeys& v = *e.voucher;
        aux_.execute({Utf8Left(v.codprov, kCodProvWidth), v.mes, Utf8Left(v.tipo, kTipoWidth), v.porib,
                      v.poriva, v.porivan, v.calc, Utf8Left(v.nro, kNroWidth),
                      Utf8Left(v.nro2, kNroWidth)});
        idaux = aux_.getInt(0);
    }
    const int num = next_;
    head_.execute({num, year_, e.clase, Utf8Left(e.descrip, kDescripWidth), e.date,
                   DateOrNull(e.dueDate), idaux});
    const int64_t id = head_.getInt(0);
    int64_t checksum = 0;
    Amount debits;
    int nro = 0;
    for (const NewLine& l : e.lines) {
        line_.execute({l.code, id, year_, ++nro, l.conceptNo, std::string(1, l.dh),
                       Utf8Left(l.detail, kDetalleWidth), l.importe, e.date, DateOrNull(e.dueDate)});
        checksum += line_.getInt(0);
        if (l.dh == 'D') debits += l.importe;
    }
    print_.execute({checksum, nro, debits, id});
    ++next_;
    ++written_;
    return num;
}

ChartIndex::ChartIndex(db::Transaction& tr) {
    db::Statement s = tr.prepare("select cod, cuenta, imp from cuentas");
    s.open();
    while (s.next())
        accounts_.emplace(Trimmed(s.getText("COD")), Account{Trimmed(s.getText("CUENTA")), s.getInt("IMP") == 1});
}

const ChartIndex::Account* ChartIndex::find(std::string_view internalCode) const {
    const auto it = accounts_.find(std::string(internalCode));
    return it == accounts_.end() ? nullptr : &it->second;
}

}  // namespace kesh::packages
