#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR, as a package would lay it out
# under /usr, and checks what the desktop finds there: the program, the menu
# entry, the icons in every size and the AppStream metadata.
#   check_installed_files.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
id=org.subjectgrouping.Grouping

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
ok() { echo "ok   $*"; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; exit 1; }
root=$work/root/usr

[[ -x $root/bin/grouping ]] && ok "the program is in /usr/bin" || fail "no /usr/bin/grouping"
# The print module lies where the installed program looks for it, relative to itself
# (the path is a UTF-16 literal in the program).
module_dir=$(strings -a -el "$root/bin/grouping" | grep -m1 -E '^\.\./.*subject-grouping$' || true)
[[ -n $module_dir && -f $root/bin/$module_dir/grouping_print_preview.so ]] &&
    ok "the print module is in /usr/bin/$module_dir" || fail "no print module where the program looks (${module_dir:-none})"
if [[ -x $root/bin/grouping-cli ]]; then
    ok "the command line is in /usr/bin beside it"
    # It runs as installed and groups a roster from standard input.
    groups=$(printf '1,200\n2,205\n' | "$root/bin/grouping-cli" group - --groups 2 | tr -d '\r')
    [[ $(head -1 <<<"$groups") == $'组别\t编号\t体重' && $(wc -l <<<"$groups") -eq 3 ]] &&
        ok "the installed command line groups a roster" || fail "grouping-cli printed: $groups"
    [[ $("$root/bin/grouping-cli" --version) == "grouping-cli $version" ]] && ok "grouping-cli $version" ||
        fail "grouping-cli --version"
else
    fail "no /usr/bin/grouping-cli"
fi

desktop=$root/share/applications/$id.desktop
if [[ -f $desktop ]]; then
    # Errors, warnings and the hint of more than one main category (which
    # lists the program twice in a menu) fail; other hints are fine.
    if desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 &&
        ! grep -qE "error|warning|more than one main category" "$work/desktop.log"; then
        ok "the desktop entry is valid"
    else
        fail "desktop-file-validate: $(cat "$work/desktop.log")"
    fi
    grep -qx 'Name=随机分组' "$desktop" && ok "the entry is named 随机分组" || fail "Name is not 随机分组"
    grep -qx 'Name\[en\]=Subject Grouping' "$desktop" && ok "with an English name" || fail "no English name"
    grep -q '^Comment=' "$desktop" && grep -q '^Comment\[en\]=' "$desktop" && ok "Chinese and English comments" ||
        fail "comments missing"
    grep -qx 'Categories=Science;Biology;' "$desktop" && ok "main category Science, with Biology" || fail "categories"
    grep -qx 'Exec=grouping' "$desktop" && ok "it starts the installed program" || fail "Exec"
    grep -qx "Icon=$id" "$desktop" && ok "it shows the program's icon" || fail "Icon"
else
    fail "no desktop entry at $desktop"
fi

for size in 16 22 24 32 48 64 128 256; do
    icon=$root/share/icons/hicolor/${size}x${size}/apps/$id.png
    if [[ -f $icon ]]; then
        actual=$(identify -format '%wx%h' "$icon")
        [[ $actual == "${size}x${size}" ]] && ok "icon ${size}x${size}" || fail "icon $icon is $actual"
    else
        fail "no icon $icon"
    fi
done
svg=$root/share/icons/hicolor/scalable/apps/$id.svg
[[ -f $svg ]] && grep -q '<svg' "$svg" && ok "scalable icon" || fail "no scalable icon"

metainfo=$root/share/metainfo/$id.metainfo.xml
if [[ -f $metainfo ]]; then
    appstreamcli validate --no-net "$metainfo" >"$work/metainfo.log" 2>&1 && ok "the AppStream metadata is valid" ||
        fail "appstreamcli: $(cat "$work/metainfo.log")"
    grep -q "<release version=\"$version\"" "$metainfo" && ok "it names release $version" || fail "release version"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" && ok "it launches the entry" ||
        fail "launchable"
else
    fail "no metadata at $metainfo"
fi

for doc in share/doc/subject-grouping/copyright share/doc/subject-grouping/changelog.gz share/man/man1/grouping.1.gz \
    share/man/man1/grouping-cli.1.gz; do
    [[ -f $root/$doc ]] && ok "$doc" || fail "no $doc"
done

((failures == 0)) || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
