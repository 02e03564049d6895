#!/usr/bin/env bash
# Opens every spreadsheet keshcli writes with LibreOffice (headless) and checks that it reads
# the same cells as xlrd, whose reading the tests compare with the report rows to the centavo.
# Slow (LibreOffice starts once per file), so not part of the test suite.
#
#   scripts/check_sheets.sh [company.vrn]      (default: the demo company of the build)
#
# Needs libreoffice-calc-nogui (soffice) and python3-xlrd. Sheets past 16 384 rows (.xlsx)
# come from the benchmark company: pass one made with `keshcli generate` to check them too.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
app=${KESH_APP_DIR:-$top/build/app}
company=${1:-}
command -v soffice >/dev/null || { echo "falta soffice (apt-get install libreoffice-calc-nogui)"; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -z "$company" ]; then
  company=$work/demo.vrn
  cp "$app/demo0.fdb" "$company"
fi
status=0
for key in PlandeCuentas Balance Diario ASRESUMEN Mayor SumasySaldos AnalisisDeCuenta; do
  "$app/keshcli" report "$company" "$key" --xls "$work/$key.xls" 2>"$work/$key.err" || {
    echo "$key: keshcli falló: $(cat "$work/$key.err")"; status=1; continue; }
  file=$work/$key.xls
  [ -f "$file" ] || file=$work/$key.xlsx
  /usr/bin/python3 "$top/tests/tools/sheet_dump.py" "$file" >"$work/$key.xlrd"
  (cd "$work" && HOME=$work soffice --headless --convert-to 'csv:Text - txt - csv (StarCalc):59,34,76,1,,0,false,true,false,false' \
      --outdir "$work/lo" "$file" >/dev/null 2>&1)
  # The LibreOffice CSV (";" separated, UTF-8) as the same cell list.
  /usr/bin/python3 - "$work/lo/$(basename "${file%.*}").csv" >"$work/$key.lo" <<'PY'
import csv, sys
with open(sys.argv[1], encoding="utf-8", newline="") as f:
    for r, row in enumerate(csv.reader(f, delimiter=";"), 1):
        for c, v in enumerate(row, 1):
            if v == "":
                continue
            try:
                print("%d\t%d\tN\t%.2f" % (r, c, float(v)))
            except ValueError:
                print("%d\t%d\tT\t%s" % (r, c, v))
PY
  if diff -q <(grep -P '\tN\t' "$work/$key.xlrd") <(grep -P '\tN\t' "$work/$key.lo") >/dev/null; then
    echo "$key ($(basename "$file")): $(grep -cP '\tN\t' "$work/$key.xlrd") números iguales en LibreOffice"
  else
    echo "$key ($(basename "$file")): LibreOffice lee otros números:"
    diff <(grep -P '\tN\t' "$work/$key.xlrd") <(grep -P '\tN\t' "$work/$key.lo") | head -5
    status=1
  fi
done
exit $status
