#!/usr/bin/env bash
# Installs what the benchmarks compare with (not needed to build or test): the plain-text
# ledger program, run on the same books as the trial balance in bench/trial_vs_ledger.sh.
set -euo pipefail
PKGS=(ledger)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
