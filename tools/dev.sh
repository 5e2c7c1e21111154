#!/usr/bin/env bash
# Sets up what is missing on a Debian 12 machine, builds, then either starts the
# program ("run"), runs every test ("test"), the benchmarks ("bench"), builds
# the benchmarks behind the performance table as one Markdown table ("perf-table"),
# the Debian package into build/package ("package"), runs every test in the
# sanitizer build ("sanitize") or fuzzes each fuzz target for a bounded time
# ("fuzz"; FUZZ_SECONDS per target, 45 unless set), checks the sources' layout
# and include graph ("lint") or lays the sources out as .clang-format says ("format").
set -euo pipefail
cd "$(dirname "$0")/.."

# One package a line, grouped by what needs it.
packages=(
    # build and tests
    cmake
    ninja-build
    g++
    pkg-config
    libgtest-dev
    libgmock-dev
    libbenchmark-dev
    # the run record's JSON file; its tests edit saved records with nlohmann-json
    rapidjson-dev
    nlohmann-json3-dev
    # the SHA-256 digest of a run's record (OpenSSL's libcrypto)
    libssl-dev
    # the XLSX export deflates its parts (libdeflate); its tests and benchmark
    # hold it equal to, and time it against, the same workbook written through
    # libxlsxwriter (whose link line names zlib, which its package does not
    # bring; zlib is also the benchmark's reference), read back with openpyxl
    libdeflate-dev
    libxlsxwriter-dev
    zlib1g-dev
    python3-openpyxl
    # character properties for deciding whether a roster file is GB18030
    libicu-dev
    # the command line grouping-cli: its options and help (header only)
    libcli11-dev
    # rosters opened from XLSX and ODS workbooks: their ZIP archive and
    # their XML parts
    libzip-dev
    libexpat1-dev
    # a real spreadsheet (headless) in the tests: the CSV files opened
    # (formulas arrive as text), and the copied groups' HTML pasted in (IDs
    # and weights as typed), read back with python3-openpyxl
    libreoffice-calc-nogui
    # the window
    qt6-base-dev
    libgl-dev
    fonts-noto-cjk
    # cutting the record's Chinese face down for its PDF, so that the PDF's
    # text gives back the characters shown
    libharfbuzz-dev
    # the record's PDF written by the program itself: its streams deflated
    libdeflate-dev
    # the labels: their QR codes, and reading the codes back off the printed
    # sheets in their test
    libqrencode-dev
    zbar-tools
    # the command line's label sheets as PDF (cairo), their text set and
    # measured through fontconfig (pango)
    libcairo2-dev
    libpango1.0-dev
    # the balance view's picture as SVG
    qt6-svg-dev
    # Qt's own texts (edit box menus, file dialogs) in Chinese
    qt6-translations-l10n
    # the sources' layout (tools/lint.sh)
    clang-format
    # the fuzz targets: clang with libFuzzer and the sanitizer runtimes, and
    # llvm-symbolizer for file and line in their reports
    clang
    libclang-rt-14-dev
    llvm
    # headless runs and screenshots
    xvfb
    xauth
    imagemagick
    # page count of the record's PDF in the window tests
    poppler-utils
    # the accessibility test: a private session bus, the accessibility bus and
    # the system Python's AT-SPI bindings
    dbus
    dbus-daemon
    at-spi2-core
    python3
    python3-gi
    gir1.2-atspi-2.0
    # the screen-reader test: Orca itself, speaking through speech-dispatcher
    # and espeak-ng (into a null sound device), with keys sent by xdotool
    orca
    speech-dispatcher
    speech-dispatcher-espeak-ng
    espeak-ng
    xdotool
    # and its clipboard owner (GTK through the system Python's bindings)
    gir1.2-gtk-3.0
    # the installed files and the Debian package: their checkers, and the
    # tools CPack uses to read the libraries the program needs
    desktop-file-utils
    appstream
    lintian
    dpkg-dev
    fakeroot
    file
    gzip
    # rendering the icon's PNG sizes from its SVG (tools/render_icons.sh)
    librsvg2-bin
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if ((${#missing[@]})); then
    sudo=""
    if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
    $sudo apt-get -o DPkg::Lock::Timeout=600 update
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
fi

build() {
    cmake --preset "$1"
    cmake --build --preset "$1" -j "$(nproc)"
}

case "${1:-}" in
    run)
        build default
        exec build/default/ui/grouping ;;
    test)
        build default
        ctest --preset default -j "$(nproc)" ;;
    bench)
        build default
        build/default/bench/grouping_bench
        build/default/bench/record_bench
        build/default/bench/window_bench
        build/default/bench/balance_view_bench
        build/default/bench/roster_io_bench
        build/default/bench/roster_window_bench
        build/default/bench/startup_bench
        build/default/bench/record_pdf_bench
        build/default/bench/cli_bench ;;
    perf-table)
        build default
        bash tools/perf_table.sh build/default ;;
    build)
        build default ;;
    package)
        build default
        cpack --config build/default/CPackConfig.cmake -B build/package ;;
    sanitize)
        build debug
        ctest --preset debug -j "$(nproc)" ;;
    lint)
        bash tools/lint.sh ;;
    format)
        bash tools/lint.sh --fix ;;
    fuzz)
        build fuzz
        bash tools/fuzz.sh "${FUZZ_SECONDS:-45}" ;;
    *)
        echo "usage: $0 run|test|bench|perf-table|build|package|sanitize|fuzz|lint|format" >&2
        exit 2 ;;
esac
