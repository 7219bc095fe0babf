# shellcheck shell=bash
# The Windows x64 cross build, shared by build.sh --windows and test.sh (source common.sh first).
# Cross-compiles with Debian's MinGW-w64 and runs the Windows host test under wine.

windows_build="$repo_root/build/windows"
windows_libs="$windows_build/libs"
windows_bundle="$windows_build/TavrikVQS_artefacts/Release/VST3/Tavrik VQS.vst3"
mingw=x86_64-w64-mingw32

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing_packages() {
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
    done
}

apt_install() {
    local missing
    missing=$(missing_packages "$@")
    [ -z "$missing" ] && return 0
    as_root apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends $missing
}

# The cross toolchain, JUCE (its CMake files and the native juceaide), GoogleTest's sources and
# what building the image libraries from Debian's sources needs.
install_windows_toolchain() {
    apt_install g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev \
        juce-modules-source googletest cmake make ccache dpkg-dev patch
}

# wine, for the Windows host test. Returns non-zero when it cannot be installed here.
install_wine() {
    apt_install wine wine64 xvfb xauth && command -v wine >/dev/null
}

# Writes a private apt configuration that reads the source indexes of the machine's own Debian
# archives (the same entries as its binary ones, as deb-src), so apt-get source works without
# touching the system's lists.
private_apt_options() {
    local dir="$1"
    mkdir -p "$dir/sources.list.d" "$dir/lists/partial" "$dir/cache/archives/partial"
    : > "$dir/sources.list.d/debian-src.sources"
    : > "$dir/sources.list.d/debian-src.list"
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        sed -E 's/^Types:.*/Types: deb-src/' "$f" >> "$dir/sources.list.d/debian-src.sources"
        echo >> "$dir/sources.list.d/debian-src.sources"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        sed -nE 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$f" >> "$dir/sources.list.d/debian-src.list"
    done
    echo -o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$dir/sources.list.d" \
         -o "Dir::State::Lists=$dir/lists" -o "Dir::Cache=$dir/cache"
}

# fetch_source PACKAGE DEST: unpacks Debian's source package (with Debian's patches) into DEST.
fetch_source() {
    local package="$1" dest="$2" apt="$windows_build/apt"
    local options
    options=$(private_apt_options "$apt")
    if [ ! -f "$apt/updated" ]; then
        # shellcheck disable=SC2086
        apt-get $options -qq update
        touch "$apt/updated"
    fi
    [ "$(id -u)" -ne 0 ] || options="$options -o APT::Sandbox::User=root"
    # The newest version first; an archive that lists a version it cannot serve is passed over.
    local version
    # shellcheck disable=SC2086
    for version in $(apt-cache $options showsrc "$package" | sed -n 's/^Version: //p' | sort -r -V -u); do
        rm -rf "$dest" && mkdir -p "$dest"
        # shellcheck disable=SC2086
        if (cd "$dest" && apt-get $options -qq source "$package=$version" >/dev/null 2>&1); then
            find "$dest" -mindepth 1 -maxdepth 1 -type d | head -1
            return 0
        fi
    done
    echo "could not fetch the source of $package" >&2
    return 1
}

cross_cmake() {
    local src="$1" dir="$2"; shift 2
    cmake -S "$src" -B "$dir" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$repo_root/cmake/mingw-w64-x86_64.cmake" "$@" >/dev/null
}

# Static Windows builds of libjpeg-turbo and libpng, from Debian's source packages, in
# $windows_libs. Built once: a later build finds them there.
build_windows_libs() {
    local stamp="$windows_libs/.built"
    [ -f "$stamp" ] && return 0
    echo "Cross-building libjpeg-turbo and libpng for Windows..."
    rm -rf "$windows_libs"
    mkdir -p "$windows_libs/include" "$windows_libs/lib"
    local work="$windows_build/libs-src"

    local jpeg
    jpeg=$(fetch_source libjpeg-turbo "$work/jpeg")
    cross_cmake "$jpeg" "$work/jpeg-build" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
        -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF -DCMAKE_INSTALL_PREFIX="$work/unused"
    cmake --build "$work/jpeg-build" --target jpeg-static -j "$jobs" >/dev/null
    cp "$work/jpeg-build/libjpeg.a" "$windows_libs/lib/"
    # jpegint.h is not installed by the library, but JUCE includes jpeglib.h with JPEG_INTERNALS.
    cp "$jpeg"/jpeglib.h "$jpeg"/jmorecfg.h "$jpeg"/jerror.h "$jpeg"/jpegint.h \
       "$work/jpeg-build/jconfig.h" "$windows_libs/include/"
    # The Windows jconfig.h leaves out its boolean typedef once rpcndr.h has declared one at
    # global scope, but JUCE includes jpeglib.h inside a namespace and names the type from
    # there. The same typedef in that namespace is harmless, so make it unconditional.
    sed -i 's|^#ifndef __RPCNDR_H__.*|#if 1|' "$windows_libs/include/jconfig.h"

    local png
    png=$(fetch_source libpng1.6 "$work/png")
    cross_cmake "$png" "$work/png-build" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF -DCMAKE_INSTALL_PREFIX="$work/unused" -DZLIB_LIBRARY="/usr/$mingw/lib/libz.a" -DZLIB_INCLUDE_DIR="/usr/$mingw/include"
    cmake --build "$work/png-build" --target png_static -j "$jobs" >/dev/null
    cp "$work/png-build"/libpng16*.a "$windows_libs/lib/libpng16.a"
    cp "$png"/png.h "$png"/pngconf.h "$work/png-build/pnglibconf.h" "$windows_libs/include/"

    rm -rf "$work"
    touch "$stamp"
}

# configure_windows_build [cmake options...]: the Release cross build in $windows_build.
configure_windows_build() {
    install_windows_toolchain
    build_windows_libs
    configure_build "$windows_build" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$repo_root/cmake/mingw-w64-x86_64.cmake" \
        -DVQS_WINDOWS_LIBS="$windows_libs" \
        -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 "$@"
}

# run_windows_host_test: the Windows host test under wine, on a virtual X display (ctest runs
# tests/windows/run-under-wine.sh, which keeps a private wine prefix in the build tree).
run_windows_host_test() {
    xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir "$windows_build" --output-on-failure
}
