#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

werror=OFF
if [[ "${CI:-}" == "true" ]]; then werror=ON; fi

bash scripts/build.sh build -DVARNEL_WERROR=$werror
(cd build && ctest --output-on-failure --timeout 600 -j2)
