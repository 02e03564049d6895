#!/usr/bin/env bash
# Checks the Debian package as a new user gets it, on a clean Debian 12:
#   1. builds the package (scripts/package.sh);
#   2. makes a clean root with debootstrap --variant=minbase and installs the package there
#      with apt-get install ./kesh2_*.deb (its dependencies come from the Debian mirror);
#   3. as an ordinary user: keshcli new-company, keshcli report ... --pdf, kesh2 for a few
#      seconds under xvfb-run (it must create the user's data folder and the demo company),
#      keshsetup over that data folder;
#   4. removes (purges) the package and checks that the user's files are all still there,
#      unchanged;
#   5. lintian on the package: no errors.
# Usage (as root; needs the Debian mirror, takes several minutes and about 1 GB):
#   scripts/check-package.sh [ROOT]      ROOT defaults to /var/tmp/kesh2-check-root
# The root is removed at the end, also when a step fails. Not part of the test suite.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-/var/tmp/kesh2-check-root}
user=contador
[ "$(id -u)" -eq 0 ] || { echo "check-package.sh: hace falta ser root (debootstrap, chroot)" >&2; exit 2; }

step() { printf '\n== %s\n' "$*"; }
fail() { echo "FALLA: $*" >&2; exit 1; }

# Never follow a mount out of the root when removing it.
cleanup() {
  set +e
  for m in $(findmnt -rn -o TARGET | grep -F "$root/" | sort -r); do umount -l "$m"; done
  if findmnt -rn -o TARGET | grep -qF "$root/"; then
    echo "check-package.sh: quedan montajes en $root; no se borra" >&2
  else
    rm -rf --one-file-system "$root"
  fi
}

step "Paquete"
deb=$("$top/scripts/package.sh" | tail -n 1)
[ -f "$deb" ] || fail "no se generó el paquete"
echo "$deb"
dpkg-deb -f "$deb" Package Version Depends Recommends Installed-Size

step "Raíz limpia de Debian 12 en $root"
command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap
if [ -e "$root" ]; then
  cleanup
  [ ! -e "$root" ] || fail "$root ya existe y no se pudo borrar"
fi
trap cleanup EXIT
mirror=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
mirror=${mirror:-http://deb.debian.org/debian}
mkdir -p "$root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 \
  || { tail -n 20 "$root.debootstrap.log" >&2; fail "debootstrap"; }
rm -f "$root.debootstrap.log"
cp /etc/resolv.conf "$root/etc/"
mount -t proc proc "$root/proc"
# No service starts inside the root.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
  DEBIAN_FRONTEND=noninteractive "$@"; }
as_user() { chroot "$root" /usr/sbin/runuser -l "$user" -c \
  "export LANG=C.UTF-8 XDG_RUNTIME_DIR=/tmp/run-$user; mkdir -p -m 700 /tmp/run-$user; $1"; }

step "apt-get install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
in_root apt-get update -qq
in_root bash -c "cd /tmp && apt-get install -y -qq ./$(basename "$deb")" >"$root/tmp/install.log" 2>&1 \
  || { tail -n 30 "$root/tmp/install.log" >&2; fail "apt-get install"; }
for f in /usr/bin/kesh2 /usr/bin/keshcli /usr/bin/keshsetup /usr/bin/keshremove \
         /usr/share/kesh2/kesh0.fdb /usr/share/kesh2/demo0.fdb /usr/share/kesh2/Pro_Balance.SQL \
         /usr/share/kesh2/help/index.html /usr/share/applications/kesh2.desktop \
         /usr/share/icons/hicolor/scalable/apps/kesh2.svg; do
  [ -e "$root$f" ] || fail "falta $f"
done
echo "instalado: $(in_root dpkg-query -W -f='${Package} ${Version}' kesh2)"

step "Usuario $user: keshcli"
in_root useradd -m -s /bin/bash "$user"
as_user 'keshcli new-company ~/empresa.vrn --name "Pérez & Hijos S.A." --ejercicio "Ejercicio 2026" --desde 01/01/2026 --hasta 31/12/2026'
as_user 'keshcli check ~/empresa.vrn >/dev/null'
as_user 'keshcli report ~/empresa.vrn PlandeCuentas --pdf ~/plan.pdf'
head -c 5 "$root/home/$user/plan.pdf" | grep -q '%PDF-' || fail "plan.pdf no es un PDF"
echo "plan.pdf: $(stat -c %s "$root/home/$user/plan.pdf") bytes"

step "Usuario $user: kesh2 bajo xvfb-run"
in_root apt-get install -y -qq xvfb xauth >"$root/tmp/xvfb.log" 2>&1 \
  || { tail -n 20 "$root/tmp/xvfb.log" >&2; fail "no se pudo instalar xvfb"; }
data=/home/$user/.local/share/kesh2
set +e
# Long enough for a first start on a busy machine; the end request then closes it as "Salir"
# does, with the daily copy of the open company.
as_user 'xvfb-run -a timeout -s TERM 40 kesh2' >"$root/tmp/kesh2.log" 2>&1
rc=$?
set -e
# 124: still running when the time was up, as it should be.
[ "$rc" -eq 124 ] || { cat "$root/tmp/kesh2.log" >&2; fail "kesh2 terminó con $rc antes de tiempo"; }
[ -f "$root$data/Datos/demo.vrn" ] || { cat "$root/tmp/kesh2.log" >&2; fail "no se creó $data/Datos/demo.vrn"; }
[ -f "$root$data/kesh.ini" ] || fail "no se creó $data/kesh.ini"
ls "$root$data/RESPALDOS/"*demo@vrn.* >/dev/null 2>&1 \
  || { cat "$root/tmp/kesh2.log" >&2; fail "kesh2 no cerró en orden: falta la copia diaria en RESPALDOS"; }
echo "carpeta de datos: $(cd "$root$data" && find . -maxdepth 2 | sort | tr '\n' ' ')"
as_user 'keshcli report ~/.local/share/kesh2/Datos/demo.vrn Mayor --pdf ~/mayor.pdf'
head -c 5 "$root/home/$user/mayor.pdf" | grep -q '%PDF-' || fail "mayor.pdf no es un PDF"
as_user 'keshsetup' || fail "keshsetup terminó con error: $(cat "$root$data/Datos/log.txt")"
grep -c '^Ok:  ' "$root$data/Datos/log.txt" | xargs echo "keshsetup: líneas Ok en log.txt:"
! grep -q '^Err: ' "$root$data/Datos/log.txt" || fail "keshsetup registró errores"

step "apt-get purge kesh2"
(cd "$root/home/$user" && find . -type f -print0 | sort -z | xargs -0 sha256sum) >"$root/tmp/before.sha"
in_root apt-get purge -y -qq kesh2 >"$root/tmp/remove.log" 2>&1 || { cat "$root/tmp/remove.log" >&2; fail "apt-get purge"; }
[ ! -e "$root/usr/bin/kesh2" ] || fail "/usr/bin/kesh2 sigue instalado"
[ ! -e "$root/usr/share/kesh2" ] || fail "/usr/share/kesh2 sigue instalado"
(cd "$root/home/$user" && sha256sum --quiet -c "$root/tmp/before.sha") || fail "cambiaron los datos del usuario"
echo "datos del usuario intactos: $(wc -l <"$root/tmp/before.sha") archivos"

step "lintian"
in_root apt-get install -y -qq lintian >"$root/tmp/lintian-install.log" 2>&1 \
  || { tail -n 20 "$root/tmp/lintian-install.log" >&2; fail "no se pudo instalar lintian"; }
as_user "lintian --fail-on error /tmp/$(basename "$deb")" \
  || fail "lintian encontró errores"

step "Todo bien"
