#!/usr/bin/env bash
# Builds the Debian package (kesh2_<version>_<arch>.deb) with CPack into ./build-pkg (or
# $KESH_PKG_BUILD_DIR) and prints its path on the last line. Only the programs are built, not
# the tests; install it with  sudo apt-get install ./build-pkg/kesh2_*.deb
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KESH_PKG_BUILD_DIR:-$top/build-pkg}
"$top/scripts/setup.sh"
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$top")} CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESH_BUILD_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/kesh2_*.deb
(cd "$build" && cpack -G DEB >"$build/cpack.log") || { cat "$build/cpack.log" >&2; exit 1; }
ls "$build"/kesh2_*.deb
