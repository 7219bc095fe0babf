#!/usr/bin/env bash
# Builds and runs every test: the unit, real-time and VST3 host tests (under a virtual
# X display), then the ThreadSanitizer and AddressSanitizer/UBSan builds of the stress and
# fuzz tests, then the Windows x64 cross build and its VST3 host test under wine.
set -euo pipefail
source "$(dirname "$0")/common.sh"
"$repo_root/scripts/install-deps.sh"

run_ctest() {
    xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir "$1" --output-on-failure
}

main="$repo_root/build/test"
configure_build "$main" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVQS_BUILD_TESTS=ON -DVQS_BUILD_BENCH=ON
cmake --build "$main" -j "$jobs"
run_ctest "$main"

for sanitizer in thread "address,undefined"; do
    dir="$repo_root/build/sanitize-${sanitizer//,/-}"
    # -O1 with line tables only: readable reports, and JUCE compiles in half the time.
    configure_build "$dir" -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" \
        "-DVQS_SANITIZER=$sanitizer"
    cmake --build "$dir" -j "$jobs"
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1" \
    ASAN_OPTIONS="detect_leaks=1" \
        run_ctest "$dir"
done

# The Windows x64 plug-in and its host test, cross-built and run under wine.
source "$repo_root/scripts/windows.sh"
configure_windows_build -DVQS_BUILD_TESTS=ON
cmake --build "$windows_build" --target vqs_windows_host_tests -j "$jobs"
if install_wine; then
    run_windows_host_test
else
    echo "SKIPPED: the Windows host test (wine could not be installed on this machine)"
fi
