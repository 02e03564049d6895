#!/usr/bin/env bash
# The trial balance after a bulk write by another program, next to ledger on the same books.
#
#   bench/trial_vs_ledger.sh BUILD_DIR WORK_DIR [ENTRIES]
#
# Makes a company with a chart of 384 imputable accounts (3 levels) and one 2025 year, writes
# ENTRIES entries of 4 lines (default 250 000: 1 000 000 lines) into it with plain inserts
# from isql, 10 000 entries per transaction (the triggers fire for every line, as for any
# import), and exports the same books as a ledger journal (accounts written 0001:0002:0003, so
# ledger rolls them up by level as the trial balance does). Then it times, in one run:
#   - the first `keshcli report ... SumasySaldos --csv` after the bulk write, then 4 more;
#   - the accounts browser's first list (entries_bench --solo-cuentas);
#   - `ledger -f books.ledger balance`, 3 times.
# Needs ledger (bench/setup.sh). Prints the load average at the start and the end.
set -euo pipefail
build=$(cd "${1:?usage: trial_vs_ledger.sh BUILD_DIR WORK_DIR [ENTRIES]}" && pwd)
work=${2:?usage: trial_vs_ledger.sh BUILD_DIR WORK_DIR [ENTRIES]}
entries=${3:-250000}
mkdir -p "$work/fbroot"
work=$(cd "$work" && pwd)
printf 'ServerMode = SuperClassic\n' > "$work/fbroot/firebird.conf"
isql() { FIREBIRD="$work/fbroot" FIREBIRD_LOCK="$work/fbroot/lock" isql-fb -q -ch UTF8 -user SYSDBA -password x "$@"; }
co="$work/bulk.vrn"
rm -f "$co"
cp "$build/app/kesh0.fdb" "$co"
echo "carga al inicio: $(cut -d' ' -f1-3 /proc/loadavg)"

isql "$co" <<'SQL'
set term ^ ;
execute block as
declare i integer = 1; declare j integer; declare k integer;
begin
  insert into ejerc (descrip, fech1, fech2) values ('Ejercicio 2025', date '2025-01-01', date '2025-12-31');
  while (i <= 4) do begin
    insert into cuentas (cod, cuenta, imp) values (lpad(:i, 4, '0'), 'Grupo ' || :i, 0);
    j = 1;
    while (j <= 4) do begin
      insert into cuentas (cod, cuenta, imp) values (lpad(:i, 4, '0') || lpad(:j, 4, '0'), 'Rubro ' || :i || '.' || :j, 0);
      k = 1;
      while (k <= 24) do begin
        insert into cuentas (cod, cuenta, imp)
          values (lpad(:i, 4, '0') || lpad(:j, 4, '0') || lpad(:k, 4, '0'), 'Cuenta ' || :i || '.' || :j || '.' || :k, 1);
        k = k + 1;
      end
      j = j + 1;
    end
    i = i + 1;
  end
end^
set term ; ^
commit;
SQL

# Entry n: 4 lines on accounts picked by n, dated through the year.
{
  echo "set term ^ ;"
  for ((from = 0; from < entries; from += 10000)); do
    to=$((from + 10000 < entries ? from + 10000 : entries))
    cat <<SQL
execute block as
declare n integer = $from; declare ej integer; declare id integer; declare f date;
declare a integer; declare b integer; declare c integer; declare d integer;
declare x numeric(18,2); declare y numeric(18,2);
begin
  select id from ejerc into :ej;
  while (n < $to) do begin
    f = dateadd(mod(n * 365 / $entries, 365) day to date '2025-01-01');
    insert into asientos (idej, num, fecha, descrip) values (:ej, :n + 1, :f, 'Asiento ' || :n) returning id into :id;
    a = mod(n * 7, 384); b = mod(n * 13 + 5, 384); c = mod(n * 31 + 11, 384); d = mod(n * 17 + 3, 384);
    x = mod(n * 7919, 100000) / 100.0 + 1; y = mod(n * 104729, 50000) / 100.0 + 1;
    insert into pases (idasi, idej, nro, cod, dh, importe, fecha) values (:id, :ej, 1, lpad(mod(:a, 4) + 1, 4, '0') || lpad(mod(:a / 4, 4) + 1, 4, '0') || lpad(:a / 16 + 1, 4, '0'), 'D', :x, :f);
    insert into pases (idasi, idej, nro, cod, dh, importe, fecha) values (:id, :ej, 2, lpad(mod(:b, 4) + 1, 4, '0') || lpad(mod(:b / 4, 4) + 1, 4, '0') || lpad(:b / 16 + 1, 4, '0'), 'D', :y, :f);
    insert into pases (idasi, idej, nro, cod, dh, importe, fecha) values (:id, :ej, 3, lpad(mod(:c, 4) + 1, 4, '0') || lpad(mod(:c / 4, 4) + 1, 4, '0') || lpad(:c / 16 + 1, 4, '0'), 'C', :x, :f);
    insert into pases (idasi, idej, nro, cod, dh, importe, fecha) values (:id, :ej, 4, lpad(mod(:d, 4) + 1, 4, '0') || lpad(mod(:d / 4, 4) + 1, 4, '0') || lpad(:d / 16 + 1, 4, '0'), 'C', :y, :f);
    n = n + 1;
  end
end^
commit^
SQL
  done
  echo "set term ; ^"
} > "$work/bulk.sql"
t0=$(date +%s.%N)
isql "$co" -i "$work/bulk.sql"
t1=$(date +%s.%N)
echo "escritura masiva con isql ($entries asientos, $((entries * 4)) pases): $(echo "$t1 - $t0" | bc) s"
isql "$co" <<'SQL'
select count(*) as pases, (select count(*) from saldosmes) as filas_saldosmes from pases;
SQL

# The same books for ledger.
isql "$co" <<'SQL' | sed -e 's/[[:space:]]*$//' -e '/^$/d' > "$work/books.ledger"
set heading off;
set list off;
select iif(p.nro = 1,
           replace(cast(a.fecha as varchar(10)), '-', '/') || ' ' || trim(a.descrip) || ascii_char(10), '')
       || '    ' || substring(p.cod from 1 for 4) || ':' || substring(p.cod from 5 for 4) || ':'
       || substring(p.cod from 9 for 4) || '  '
       || iif(p.dh = 'D', '', '-') || cast(p.importe as varchar(20))
  from pases p join asientos a on a.id = p.idasi
  order by p.idasi, p.nro;
SQL
echo "diario de ledger: $(wc -l < "$work/books.ledger") líneas"

ms() { echo "($2 - $1) * 1000 / 1" | bc; }
for i in 1 2 3 4 5; do
  t0=$(date +%s.%N)
  "$build/app/keshcli" report "$co" SumasySaldos --desde 01/01/2025 --hasta 31/12/2025 --csv "$work/sys.csv" >/dev/null
  t1=$(date +%s.%N)
  echo "keshcli SumasySaldos, vez $i: $(ms "$t0" "$t1") ms"
done
"$build/app/entries_bench" "$co" --solo-cuentas --veces 3
for i in 1 2 3; do
  t0=$(date +%s.%N)
  ledger -f "$work/books.ledger" balance >/dev/null
  t1=$(date +%s.%N)
  echo "ledger balance, vez $i: $(ms "$t0" "$t1") ms"
done
echo "carga al final: $(cut -d' ' -f1-3 /proc/loadavg)"
