#!/usr/bin/env bash
# The release stage of scripts/test, what a new user does after reading the README:
#  1. the commands of the README's "Installing for real use", run as they stand in a fresh copy
#     of the source tree (sudo aside: the packages go through the set-up's installer, and the
#     install lands in a temporary folder through DESTDIR), then the installed
#     quendarix-cli is started from there;
#  2. the benchmarks built in that Release build, each program run once on a small input.
# Any command that fails, a README command included, fails the stage.
set -euo pipefail
source "$(dirname "$0")/common.sh"

began=$SECONDS
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
copy="$work/src"
staged="$work/staged"

# The install commands: the first "sh" block after the heading.
steps="$(awk '/^## Installing for real use/ { found = 1 }
              found && /^```sh/ { block = 1; next }
              block && /^```/ { exit }
              block' "$QR_ROOT/README.md")"
if [ -z "$steps" ]; then
    echo "README.md: no commands under \"Installing for real use\"" >&2
    exit 1
fi

# The package line must name every package the program's build needs.
read -ra listed <<<"$(sed -n 's/.*apt-get install//p' <<<"$steps")"
for package in "${QR_PROGRAM_PACKAGES[@]}"; do
    if [[ " ${listed[*]} " != *" $package "* ]]; then
        echo "README.md: the apt-get line of \"Installing for real use\" lacks $package" >&2
        exit 1
    fi
done

# A copy of the sources as a checkout has them (tracked and new files, nothing ignored).
mkdir -p "$copy"
(cd "$QR_ROOT" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf -) | tar -xf - -C "$copy"

# The README's sudo: apt-get through the set-up's installer (only what is missing), the rest
# as it stands, with DESTDIR leading the install into the temporary folder.
sudo() {
    if [ "${1:-}" = apt-get ] && [ "${2:-}" = install ]; then
        shift 2
        qr_install "$@"
    else
        "$@"
    fi
}
echo "--- the README's install commands, in $copy"
(
    cd "$copy"
    export DESTDIR="$staged"
    set -x
    eval "$steps"
)
cli="$(find "$staged" -path '*/bin/quendarix-cli' -type f | head -n 1)"
[ -n "$cli" ] || { echo "the install left no bin/quendarix-cli" >&2; exit 1; }
for installed in bin/quendarix-reader share/applications/quendarix-reader.desktop \
    share/applications/quendarix-reader-flugbuch.desktop; do
    [ -e "$(dirname "$(dirname "$cli")")/$installed" ] || {
        echo "the install left no $installed" >&2
        exit 1
    }
done
version="$(cd "$work" && env -i PATH=/usr/bin:/bin HOME="$work" "$cli" --version)"
echo "$cli --version: $version"
[[ "$version" == "quendarix-cli "* ]] || { echo "unexpected --version: $version" >&2; exit 1; }

echo "--- the benchmarks in the same Release build, each once on a small input"
build="$copy/build"
cmake -S "$copy" -B "$build" -DQR_BUILD_BENCH=ON >/dev/null
cmake --build "$build"
bench="$build/bench"
for program in crypto download evaluation_split exchange flight igc_writer serial tracks; do
    [ -x "$bench/bench_$program" ] || { echo "bench_$program was not built" >&2; exit 1; }
done
once=(--benchmark_min_time=0)
"$bench/bench_crypto" --rounds=1 "${once[@]}"
"$bench/bench_exchange" "${once[@]}" --benchmark_filter=/33000
"$bench/bench_tracks" "${once[@]}" --benchmark_filter=/33000
"$bench/bench_evaluation_split" "${once[@]}" --benchmark_filter=/33000
"$bench/bench_igc_writer" "${once[@]}"
"$bench/bench_flight" "${once[@]}" --benchmark_filter='/0(/|$)'
"$bench/bench_serial" "${once[@]}" --benchmark_filter=-BM_PacedDownload/4
small="$work/small-memory.qvd"
python3 "$copy/tools/qvdsim/make_sample_memory.py" --lines 1500 --out "$small"
"$bench/bench_download" --memory "$small"
python3 "$copy/scripts/lib/bench_cli.py" --cli "$build/src/cli/quendarix-cli" \
    --qvdsim "$build/tools/qvdsim" --generator "$copy/tools/qvdsim/make_sample_memory.py" \
    --lines 1500 --out "$work/cli.txt" --check
echo "release stage: $((SECONDS - began)) s"
