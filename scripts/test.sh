#!/usr/bin/env bash
# Installs what is missing, checks the format of every source file, builds, and runs the whole test suite: once in a
# normal build (the server tests on sqlite3 and again on PostgreSQL, the TLS tests through nginx), then the install
# and package check, then the worker, thread and window tests under the thread sanitizer, then every test on sqlite3
# under the address and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."

# Every stage says how long it took, and the whole run at its end.
run_started=$SECONDS
stage_started=$SECONDS
stage() {  # the title of the stage that starts now
  if [[ -n "${stage_title:-}" ]]; then
    echo "-- ${stage_title}: $((SECONDS - stage_started)) s"
  fi
  stage_title=$1
  stage_started=$SECONDS
  if [[ -n "$1" ]]; then echo "== $1 =="; fi
}
finish() {
  stage ""
  echo "-- whole run: $((SECONDS - run_started)) s"
}
trap 'echo "-- ${stage_title:-set-up} failed after $((SECONDS - stage_started)) s"' ERR

stage "Install what is missing"
bash scripts/install-deps.sh

# Every configuration compiles through ccache, its cache outside the clone (the user's own, unless CCACHE_DIR names
# another), so a fresh clone on a machine that built before compiles only what changed. Paths are taken relative to
# the clone, whatever folder it is in.
export CCACHE_BASEDIR=$PWD
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}

stage "Format"
# One clang-format version for everyone (.clang-format asks for what older ones lack): a file that it would change
# fails the test command.
find sources component tests bench tools -name '*.cpp' -o -name '*.h' | sort | xargs clang-format-16 --dry-run -Werror

werror=OFF
if [[ "${CI:-}" == "true" ]]; then werror=ON; fi
jobs=$(nproc)

configure() {  # folder, extra CMake arguments...
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DVARNEL_WERROR=$werror "$@" >/dev/null
}

stage "Build and test"
configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$jobs"
(cd build && ctest --output-on-failure --timeout 600 -j2)

stage "Install and package"
bash scripts/check-package.sh build

stage "Thread sanitizer: thread layer, worker and window"
tsan_tests=(tst_tthread tst_tdnsthread tst_frmmain tst_e2e_mainwindow tst_e2e_shownitem tst_e2e_dailytool tst_e2e_zonefile
  tst_model_saves tst_e2e_windows)
configure build-tsan -DCMAKE_BUILD_TYPE=Debug -DVARNEL_SANITIZE=thread -DVARNEL_BUILD_BENCH=OFF
cmake --build build-tsan --parallel "$jobs" --target "${tsan_tests[@]}"
# Sanitized code runs several times slower: the tests wait for outcomes, never for fixed times, and get no retry.
(cd build-tsan && ctest --output-on-failure --timeout 900 -R "^($(IFS='|'; echo "${tsan_tests[*]}"))\$")

stage "Address and undefined-behaviour sanitizers: every test on sqlite3"
configure build-asan -DCMAKE_BUILD_TYPE=Debug "-DVARNEL_SANITIZE=address,undefined" -DVARNEL_BUILD_BENCH=OFF
cmake --build build-asan --parallel "$jobs"
# The pgsql runs ask the same client code of a server on another database; the normal build runs them. The
# sanitizers watch the client's code, which takes the same paths whichever database the server keeps.
(cd build-asan && ctest --output-on-failure --timeout 900 -j2 -LE pgsql)
finish
