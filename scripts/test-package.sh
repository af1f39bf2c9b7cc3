#!/usr/bin/env bash
# Builds the Debian package (CPack, build-package), checks it with lintian (no errors allowed),
# then installs it with apt on a pristine Debian 12 root and runs it there: --version, --help,
# a start under Xvfb whose window shows, a second start that ends with 0, and a SIGTERM that
# ends the first copy with 0. Needs root (scripts/test-pristine.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DBRELVIA_TESTS=OFF >/dev/null
cmake --build build-package -j"$(nproc)"
rm -f build-package/brelvia_*.deb
(cd build-package && cpack -G DEB >/dev/null)
deb=$(ls build-package/brelvia_*.deb)
echo "test-package: $deb"
dpkg-deb -f "$deb" Depends
lintian --fail-on error "$deb"

PRISTINE_FILES="$deb" scripts/test-pristine.sh scripts/pristine-package-check.sh "${deb##*/}"
