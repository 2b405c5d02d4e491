#!/usr/bin/env bash
# Every test, in two halves that each run whatever the other gave: the normal build (with the
# browser build) and the sanitizer build. A half is its configure, build and ctest; a build
# that fails is a failed half. Ends with one summary line per half; the exit status is non-zero
# when either half failed. `make test` runs it after scripts/setup.sh test.
set -u
cd "$(dirname "$0")/.."

summary=()
status=0

half() {  # name preset build-dir steps...
    local name=$1 preset=$2 dir=$3 log counts failed
    shift 3
    log=$(mktemp)
    rm -f "$dir/Testing/Temporary/LastTestsFailed.log"
    echo "== $name half"
    if ! "$@"; then
        summary+=("$name: the configure or the build failed, no tests ran")
        status=1
        rm -f "$log"
        return
    fi
    ctest --preset "$preset" 2>&1 | tee "$log"
    local rc=${PIPESTATUS[0]}
    counts=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1)
    failed=$(sed -n 's/^[0-9]*://p' "$dir/Testing/Temporary/LastTestsFailed.log" 2>/dev/null | tr '\n' ' ')
    rm -f "$log"
    if [ "$rc" = 0 ]; then
        summary+=("$name: ${counts:-ctest passed}")
    else
        summary+=("$name: ${counts:-ctest failed}; failed: ${failed:-(see above)}")
        status=1
    fi
}

normal_build() {
    cmake --preset default -DORVALE_TESTS=ON && cmake --build --preset default &&
        cmake --preset web && cmake --build --preset web
}
sanitizer_build() {
    cmake --preset asan -DORVALE_TESTS=ON && cmake --build --preset asan
}

half normal default build normal_build
half sanitizer asan build-asan sanitizer_build

echo
echo "== make test summary"
printf '   %s\n' "${summary[@]}"
exit $status
