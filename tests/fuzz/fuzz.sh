#!/usr/bin/env bash
# One fuzzer's runs, for CTest (tests/fuzz/CMakeLists.txt):
#   fuzz.sh replay  FUZZER NAME SEEDS FINDINGS WORK
#     every seed and every committed finding, once each, whole
#   fuzz.sh fixed   FUZZER NAME SEEDS FINDINGS WORK MAX_LEN SEED RUNS
#     RUNS inputs from the seed SEED, starting from the seeds and findings in
#     the order of their names: the same inputs on every run, wherever the
#     tree is. What it adds goes to WORK/NAME-fixed/corpus, emptied first,
#     which no run reads.
#   fuzz.sh explore FUZZER NAME SEEDS FINDINGS WORK MAX_LEN
#     KELVARO_FUZZ_SECONDS (300) from a random seed, across the seeds, the
#     findings and what earlier explorations kept in WORK/NAME-explored; a
#     finding is written to WORK/NAME-found and named with how to commit it.
#   fuzz.sh index   FINDINGS_ROOT
#     every committed finding has its line in FINDINGS_ROOT/index.txt, and
#     every line names a committed finding
set -euo pipefail
mode=$1

if [ "$mode" = index ]; then
  root=$2 failures=0
  listed=$(sed -n 's/^\([^#][^:]*\):.*/\1/p' "$root/index.txt" | sort)
  committed=$(cd "$root" && find . -mindepth 2 -type f | sed 's#^\./##' | sort)
  while read -r file; do
    [ -n "$file" ] || continue
    echo "fuzz: $root/$file is committed without its line in index.txt" >&2
    failures=$((failures + 1))
  done < <(comm -13 <(echo "$listed") <(echo "$committed"))
  while read -r file; do
    [ -n "$file" ] || continue
    echo "fuzz: index.txt lists $file, which is not in $root" >&2
    failures=$((failures + 1))
  done < <(comm -23 <(echo "$listed") <(echo "$committed"))
  [ "$failures" -eq 0 ] && echo "fuzz: each of $(grep -c . <<<"$committed") findings has its line"
  exit $((failures > 0))
fi

fuzzer=$2 name=$3 seeds=$4 findings=$5 work=$6
limits=(-rss_limit_mb=2048 -timeout=20)
mkdir -p "$work"

# Buffers' addresses steer some paths: ASan's release of freed memory to
# the system every few seconds moves them at the clock's whim, and costs
# half the runs a second besides.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_release_to_os_interval_ms=-1

# The seeds and findings by name, as a -seed_inputs list: libFuzzer's own
# listing of a folder follows the file system's order, which differs
# between machines. A fuzzer that has found nothing yet has no findings'
# folder.
list_inputs() {
  local folder folders=()
  for folder in "$@"; do
    [ -e "$folder" ] && folders+=("$folder")
  done
  find "${folders[@]}" -type f | LC_ALL=C sort | paste -sd, - | tr -d '\n'
}

# Runs the fuzzer the same way wherever and whenever it runs, from the
# folder WORK/NAME-RUN (emptied first), which names the fuzzer, the seeds and
# the findings by links: relative paths and a fixed environment (the stack
# and the heap then hold the same bytes wherever the tree is), no address
# randomisation, and no mutation towards the values that the code compares
# (-use_cmp=0: those include addresses, which differ between builds made in
# different places).
steadily() {
  local run=$work/$name-$1
  shift
  rm -rf "$run" && mkdir -p "$run/corpus"
  ln -s "$(realpath "$fuzzer")" "$run/fuzzer"
  ln -s "$(realpath "$seeds")" "$run/seeds"
  ln -s "$(realpath "$findings")" "$run/findings"
  cd "$run"
  list_inputs seeds/ findings/ >inputs
  exec env -i PATH=/usr/bin:/bin ASAN_OPTIONS="$ASAN_OPTIONS" setarch "$(uname -m)" -R \
    ./fuzzer "${limits[@]}" -use_cmp=0 -seed_inputs=@inputs "$@"
}

case "$mode" in
  replay)
    # -max_len above every file: libFuzzer cuts longer inputs to it. A fixed
    # seed: libFuzzer shuffles the inputs before it runs them.
    steadily replay -max_len=16777216 -seed=1 -runs=0 -artifact_prefix=found-
    ;;
  fixed)
    # What it adds to the corpus goes to the run's own folder; -reload=0: no
    # rereading of that folder on a timer.
    max_len=$7 seed=$8 runs=$9
    steadily fixed -max_len="$max_len" -seed="$seed" -runs="$runs" -reload=0 \
      -print_final_stats=1 -artifact_prefix=found- corpus
    ;;
  explore)
    max_len=$7
    seconds=${KELVARO_FUZZ_SECONDS:-300}
    explored=$work/$name-explored found=$work/$name-found
    mkdir -p "$explored" "$found"
    list_inputs "$seeds" "$findings" >"$work/$name-inputs"
    status=0
    "$fuzzer" "${limits[@]}" -max_len="$max_len" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$found/" -seed_inputs=@"$work/$name-inputs" "$explored" ||
      status=$?
    if [ "$status" -ne 0 ]; then
      echo
      echo "$name: a finding is in $found/. Once it is mended, add it to the corpus"
      echo "that every make test replays:"
      echo "  cp $found/FILE $findings/SHORT-NAME"
      echo "and a line '$(basename "$findings")/SHORT-NAME: what it found' to"
      echo "$(dirname "$findings")/index.txt."
    fi
    exit "$status"
    ;;
  *)
    echo "usage: fuzz.sh replay|fixed|explore FUZZER NAME SEEDS FINDINGS WORK [MAX_LEN [SEED RUNS]]" >&2
    exit 2
    ;;
esac
