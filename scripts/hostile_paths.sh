#!/usr/bin/env bash
# Runs the hostile-file tests (tests/support/hostile_files.h) of every test program that has
# them from a copy of the program in folders whose paths run from short to 1000 characters
# long: every length from the shortest folder of its own under /tmp to 80, then every 37th to
# 1000, and the folder of five 100-character names under /tmp.  What those tests expect must
# not depend on where the program lies.  Usage: scripts/hostile_paths.sh [BUILD_DIR...]   (default: build build-asan)
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
trees=("$@")
((${#trees[@]})) || trees=(build build-asan)

programs=(platform/test_platform bridge/app/test_bridge_app
    bridge/installer/test_bridge_installer bridge/profiles/test_bridge_profiles)
filter='*Hostile*:*Switching*:*Swapped*:*NeverOpensAFileItLists*-*HostileTextTest*'
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$source_dir/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

base=$(mktemp -d /tmp/hXXX)
x100=$(printf 'x%.0s' {1..100})
trap 'rm -rf "$base" "/tmp/$x100"' EXIT
mkdir -p "$base/logs"

# A folder under $base whose path is exactly $1 characters long, in names of at most 255
# characters of $2 (a name of one character is never left for the end).
folder_of_length() {
    local left=$(($1 - ${#base})) path=$base n
    while ((left > 0)); do
        n=$((left - 1 > 255 ? 255 : left - 1))
        ((left - 1 - n == 1)) && n=$((n - 1))
        path+=/$(printf "%${n}s" "" | tr ' ' "$2")
        left=$((left - 1 - n))
    done
    printf '%s' "$path"
}

# Copies the tree's programs into the folder, runs their hostile-file tests there, and
# prints one line per program.
run_in() {
    local tree=$1 folder=$2 program name log ran
    mkdir -p "$folder"
    for program in $program_list; do
        name=$(basename "$program")
        cp "$source_dir/$tree/tests/$program" "$folder/$name"
        log=$base/logs/$(basename "$tree")-${#folder}-$name.log
        if (cd "$folder" && "./$name" --gtest_filter="$filter") >"$log" 2>&1 &&
            ran=$(grep -o 'PASSED  \] [1-9][0-9]* tests\?' "$log"); then
            echo "pass $tree ${#folder} $name: ${ran#PASSED  ] }"
            rm -f "$log"
        else
            echo "FAIL $tree ${#folder} $name: see $log"
        fi
        rm -f "${folder:?}/$name"
    done
}
export -f run_in
export base source_dir filter program_list="${programs[*]}"

lengths=()
for ((n = ${#base} + 2; n <= 80; n++)); do lengths+=("$n"); done
for ((n = 80 + 37; n < 1000; n += 37)); do lengths+=("$n"); done
lengths+=(1000)

# Each tree's folders are named in a letter of its own, so that the trees run side by side.
jobs=()
letters=(y z w v u)
for i in "${!trees[@]}"; do
    letter=${letters[i]}
    for n in "${lengths[@]}"; do jobs+=("${trees[i]} $(folder_of_length "$n" "$letter")"); done
    jobs+=("${trees[i]} /tmp/$x100/$x100/$x100/$x100/$(printf "%100s" "" | tr ' ' "$letter")")
done
results=$(printf '%s\n' "${jobs[@]}" | xargs -P 4 -L 1 bash -c 'run_in "$1" "$2"' _)
sort -k3,3n -k2,2 <<<"$results"
echo "folder lengths: every one from $((${#base} + 2)) to 80, every 37th to 1000, and 509"
fails=$(grep -c '^FAIL' <<<"$results" || true)
for log in "$base"/logs/*.log; do
    if [ -e "$log" ]; then
        echo "---- $log"
        grep -B2 -A12 'Failure\|ERROR\|FAILED  \]' "$log" | head -60 || true
    fi
done
passes=$(grep -c '^pass' <<<"$results" || true)
echo "$passes runs passed, $fails failed, of $((${#jobs[@]} * ${#programs[@]}))"
((fails == 0 && passes == ${#jobs[@]} * ${#programs[@]}))
