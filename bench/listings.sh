#!/usr/bin/env bash
# The purchases listing on a company of 100 000 vouchers: the demo company's vouchers copied
# over and over into its fiscal year, a report definition with a two-condition filter (a
# provider's name and a range of months), then reports_bench on "Compras" with it (first
# preview page, whole PDF, all rows).
#
#   bench/listings.sh [build folder] [vouchers]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
want=${2:-100000}
app=$build/app
work=$(mktemp -d /tmp/listings.XXXXXX)
db=$work/listados.vrn
cp "$app/demo0.fdb" "$db"
export FIREBIRD=$work/fb
mkdir -p "$FIREBIRD"
printf 'ServerMode = Super\n' > "$FIREBIRD/firebird.conf"
export FIREBIRD_LOCK=$FIREBIRD
isql=${ISQL:-isql-fb}
start=$(date +%s)
"$isql" -q -u SYSDBA -ch UTF8 "$db" <<SQL
set term ^ ;
execute block as
  declare variable n integer;
  declare variable base integer;
  declare variable a integer;
  declare variable x integer;
  declare variable na integer;
  declare variable nx integer;
begin
  base = (select count(*) from asientos where clase between 1 and 6);
  n = base;
  while (n < $want) do
  begin
    for select id, idaux from asientos where clase between 1 and 6 and id <= (select max(id) from asientos where clase between 1 and 6) and idaux > 0
          order by id rows :base into :a, :x do
    begin
      if (n >= $want) then leave;
      insert into auxasi (codprov, idtipop, mes, tipo, nro, nro2, porib, poriva, porivan, calc, ref, resta)
        select codprov, idtipop, mes, tipo, nro, nro2, porib, poriva, porivan, calc, ref, resta
          from auxasi where id = :x returning id into :nx;
      insert into asientos (idej, num, fecha, fechav, descrip, clase, idaux, idtip, npas, checksum, importe)
        select idej, num, fecha, fechav, descrip, clase, :nx, idtip, npas, checksum, importe
          from asientos where id = :a returning id into :na;
      insert into pases (idasi, idej, nro, cod, dh, importe, detalle, fecha, fechav, nconcep, resta)
        select :na, idej, nro, cod, dh, importe, detalle, fecha, fechav, nconcep, resta
          from pases where idasi = :a;
      n = n + 1;
    end
  end
end^
set term ; ^
commit;
insert into DefQuery (typ, qry, section, ky, valor)
  select typ, qry, 'Dos condiciones', ky, valor from DefQuery
    where typ = 'F' and qry = 'QC' and section = 'General' and ky not in ('WhereClause');
insert into DefQuery (typ, qry, section, ky, valor)
  values ('F', 'QC', 'Dos condiciones', 'WhereClause',
          '0042s.a.|2016' || (date '2026-01-01' - date '1899-12-30') || '@' || (date '2026-06-01' - date '1899-12-30'));
commit;
SQL
echo "empresa con $want comprobantes en $(( $(date +%s) - start )) s: $db"
"$app/reports_bench" "$db" --informes Compras --definicion "Dos condiciones" --salida "$work"
