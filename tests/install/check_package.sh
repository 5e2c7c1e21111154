#!/usr/bin/env bash
# Builds the Debian package from the build tree into a temporary directory and
# checks its control file and, with lintian, that Debian finds no error in it.
#   check_package.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
ok() { echo "ok   $*"; }

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log"; exit 1; }
deb=$work/subject-grouping_${version}_amd64.deb
[[ -f $deb ]] || { echo "no package: $(ls "$work")"; exit 1; }
ok "built $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
echo "     Depends: $depends"
[[ $depends == *libqt6widgets6* ]] && ok "it depends on the Qt widgets library it links" || fail "no libqt6widgets6"
[[ $depends == *fonts-noto-cjk* ]] && ok "it depends on the CJK fonts" || fail "no fonts-noto-cjk"
# The window opens these on first use (no DT_NEEDED of its own): named in the
# package, or brought in by grouping-cli's links.
for package in libssl3 libdeflate0 libzip4 libqrencode4 libharfbuzz-subset0; do
    [[ $depends == *"$package "* ]] && ok "it depends on $package" || fail "no $package"
done
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] && ok "version $version" || fail "version"
[[ $(dpkg-deb -f "$deb" Section) == science ]] && ok "section science" || fail "section"
[[ -n $(dpkg-deb -f "$deb" Maintainer) ]] && ok "a maintainer" || fail "no maintainer"
dpkg-deb -c "$deb" >"$work/contents"
grep -q ' \./usr/bin/grouping$' "$work/contents" && ok "it holds /usr/bin/grouping" || fail "no program"
grep -q ' \./usr/bin/grouping-cli$' "$work/contents" && ok "it holds /usr/bin/grouping-cli" || fail "no command line"
grep -qE ' \./usr/lib/.*subject-grouping/grouping_print_preview\.so$' "$work/contents" && ok "it holds the print module" ||
    fail "no print module"
[[ $depends == *libqt6printsupport6* ]] && ok "it depends on Qt's print support, which the print module links" ||
    fail "no libqt6printsupport6"
grep -q ' \./usr/share/man/man1/grouping-cli\.1\.gz$' "$work/contents" && ok "with its manual page" ||
    fail "no grouping-cli.1.gz"

if lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1; then
    ok "lintian finds no error"
else
    fail "lintian: $(cat "$work/lintian.log")"
fi
grep -E '^[EW]:' "$work/lintian.log" || true

((failures == 0)) || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
