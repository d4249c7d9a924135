#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Usage: flags_trap.sh FOLDER
#
# What tests/packaging/flags.sh leaves when it is ended by a signal while its workflows
# run, or when they end: nothing. It runs the script on a small tree of its own whose
# workflow only records its process and sleeps, with TMPDIR spelt as users spell it
# (an apostrophe that would close a quoted word, a blank, a newline, a trailing "/", a
# link, a relative path), and checks after each TERM that the script ended by it, that
# no process of either workflow is left, that its folder is gone and that nothing it did
# not make was touched.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
scratch=$1
rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(cd "$scratch" && pwd)

tree="$scratch/tree"
mkdir -p "$tree/tests/packaging" "$tree/tests/releases"
cp "$here/flags.sh" "$tree/tests/packaging/flags.sh"
cp "$here/../releases/mounts.sh" "$tree/tests/releases/mounts.sh"
cat >"$tree/CMakePresets.json" <<'JSON'
{
  "version": 6,
  "configurePresets": [
    {"name": "slow", "binaryDir": "${sourceDir}/build/slow", "cacheVariables": {"STEP": "slow"}},
    {"name": "quick", "binaryDir": "${sourceDir}/build/quick", "cacheVariables": {"STEP": "quick"}},
    {"name": "failing", "binaryDir": "${sourceDir}/build/failing", "cacheVariables": {"STEP": "failing"}}
  ],
  "buildPresets": [{"name": "slow", "configurePreset": "slow"}, {"name": "quick", "configurePreset": "quick"},
                   {"name": "failing", "configurePreset": "failing"}],
  "testPresets": [{"name": "slow", "configurePreset": "slow"}, {"name": "quick", "configurePreset": "quick"},
                  {"name": "failing", "configurePreset": "failing"}]
}
JSON
cat >"$tree/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(flags_trap NONE)
if(STEP STREQUAL "slow")
  execute_process(COMMAND sh "${CMAKE_SOURCE_DIR}/slow.sh")
endif()
# What the copy holds at its top, one name a line, for the checks below.
file(GLOB entries RELATIVE "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/*" "${CMAKE_SOURCE_DIR}/.*")
list(SORT entries)
list(JOIN entries "\n" entries)
string(MD5 copy "${CMAKE_SOURCE_DIR}")
file(WRITE "$ENV{FLAGS_TRAP_RECORD}/copy.${copy}" "${entries}\n")
enable_testing()
add_test(NAME quick COMMAND "${CMAKE_COMMAND}" -E true)
# The failing workflow fails under Alpine's flags (-Os) alone.
if(STEP STREQUAL "failing" AND "$ENV{CXXFLAGS}" MATCHES "-Os")
  add_test(NAME failing COMMAND "${CMAKE_COMMAND}" -E false)
endif()
CMAKE
# The workflow's process, with its start time, which tells it from a later process of the
# same number; and a child of its own in the same session.
cat >"$tree/slow.sh" <<'SH'
sleep 300 &
record=$(mktemp "$FLAGS_TRAP_RECORD/process.XXXXXX")
for pid in $$ $!; do
    echo "$pid $(sed 's/^.*) //' "/proc/$pid/stat" | cut -d' ' -f20)" >>"$record"
done
wait
SH
# The tree is a git worktree, as a contributor's may be, where git is there: its .git is
# a file naming a folder of the clone beside it, which no copy may take along. A file
# that git does not know yet goes into the copies, one that it ignores does not.
copied="CMakeLists.txt CMakePresets.json build slow.sh tests"
if command -v git >/dev/null 2>&1; then
    git_quiet() {
        git -c user.name=flags_trap -c user.email=flags_trap@localhost -c init.defaultBranch=main \
            -c core.hooksPath=/dev/null -c commit.gpgSign=false "$@" >/dev/null
    }
    mv "$tree" "$scratch/clone"
    echo ignored.txt >"$scratch/clone/.gitignore"
    git_quiet -C "$scratch/clone" init -q
    git_quiet -C "$scratch/clone" add -A
    git_quiet -C "$scratch/clone" commit -q -m tree
    git_quiet -C "$scratch/clone" worktree add -q --detach "$tree"
    echo new >"$tree/untracked.txt"
    echo ignored >"$tree/ignored.txt"
    copied=".gitignore $copied untracked.txt"
fi

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
record="$scratch/record"
FLAGS_TRAP_RECORD=$record
export FLAGS_TRAP_RECORD

# Runs flags.sh alpine arch with WORKFLOW and TMPDIR from the folder FROM, in the
# background; sets flags_pid.
flags_start() {
    rm -rf "$record"
    mkdir "$record"
    # shellcheck disable=SC2016 # expanded by the script's shell
    (cd "$3" && WORKFLOW=$1 TMPDIR=$2 exec sh "$tree/tests/packaging/flags.sh" alpine arch) \
        </dev/null >"$scratch/out" 2>&1 &
    flags_pid=$!
}

# Fails when a process recorded by a workflow is still running, and kills it.
check_processes() {
    for file in "$record"/process.*; do
        [ -f "$file" ] || continue
        while read -r pid started; do
            # A zombie has ended: only its parent, init by now, has still to collect it.
            now=$(sed 's/^.*) //' "/proc/$pid/stat" 2>/dev/null | cut -d' ' -f1,20) || true
            if [ -n "$now" ] && [ "${now#[!Z] }" = "$started" ]; then
                fail "$1: the workflow's process $pid is still running: $(ps -o pid,ppid,sid,stat,args -p "$pid" | tail -n +2)"
                kill -s KILL "$pid" 2>/dev/null || true
            fi
        done <"$file"
    done
}

# Fails when PARENT holds anything but what it held before (KEEP, a list of names).
check_parent() {
    left=$(cd "$2" && find . -mindepth 1 -maxdepth 1 -name 'tolvane_flags_*' | paste -s -d' ' -)
    [ -z "$left" ] || fail "$1: left $left in TMPDIR"
}

nl='
'
# An apostrophe pasted into a quoted word of a trap's text would end the word there: this
# TMPDIR would have it remove the decoy.
quoted="$scratch/t/a' '$scratch/t/decoy' '$scratch/t/b"
mkdir -p "$scratch/t/plain" "$quoted" "$scratch/t/with blank" \
    "$scratch/t/new${nl}line" "$scratch/t/relative"
mkdir -p "$scratch/t/decoy"
echo keep >"$scratch/t/decoy/file"
ln -s plain "$scratch/t/link"

# What the case is called | TMPDIR | the folder it is started from | TMPDIR resolved
runs=0
for case in \
    "apostrophes|$quoted|/|$quoted" \
    "a blank|$scratch/t/with blank|/|$scratch/t/with blank" \
    "a newline|$scratch/t/new${nl}line|/|$scratch/t/new${nl}line" \
    "a trailing /|$scratch/t/plain/|/|$scratch/t/plain" \
    "a link|$scratch/t/link|/|$scratch/t/plain" \
    "a relative path|t/relative|$scratch|$scratch/t/relative"; do
    name=${case%%|*}
    rest=${case#*|}
    parent=${rest%%|*}
    rest=${rest#*|}
    from=${rest%%|*}
    resolved=${rest#*|}
    runs=$((runs + 1))
    flags_start slow "$parent" "$from"
    # Until both workflows have started, or the script has ended early.
    while [ "$(find "$record" -name 'process.*' | wc -l)" -lt 2 ] && kill -s 0 "$flags_pid" 2>/dev/null; do
        sleep 0.1
    done
    kill -s TERM "$flags_pid" 2>/dev/null || true
    status=0
    wait "$flags_pid" || status=$?
    [ "$status" -eq 143 ] || fail "TERM with TMPDIR with $name: status $status, expected 143: $(cat "$scratch/out")"
    check_processes "TERM with TMPDIR with $name"
    check_parent "TERM with TMPDIR with $name" "$resolved"
    [ -f "$scratch/t/decoy/file" ] || fail "TERM with TMPDIR with $name: removed a folder it did not make"
    mkdir -p "$scratch/t/decoy"
    echo keep >"$scratch/t/decoy/file"
done

# Run to their end, the workflows pass and the folder goes.
flags_start quick "$scratch/t/plain" /
status=0
wait "$flags_pid" || status=$?
[ "$status" -eq 0 ] || fail "the quick workflows: status $status: $(cat "$scratch/out")"
[ "$(grep -c "flags: 100% tests passed" "$scratch/out")" -eq 2 ] ||
    fail "the quick workflows do not say both passed: $(cat "$scratch/out")"
check_parent "the quick workflows" "$scratch/t/plain"
# Fails when the copies of the last run do not each hold COPIED (names, sorted), which is
# what a clone holds, and nothing of git's.
check_copies() {
    copies=0
    for file in "$record"/copy.*; do
        [ -f "$file" ] || continue
        copies=$((copies + 1))
        [ "$(paste -s -d' ' - <"$file")" = "$2" ] ||
            fail "$1: a copy holds $(paste -s -d' ' - <"$file"), not $2"
    done
    [ "$copies" -eq 2 ] || fail "$1: $copies copies recorded what they hold, not 2"
}
check_copies "the quick workflows" "$copied"

# A workflow that fails under one distribution's flags fails the run, which names it and
# shows its log; the other's still runs to its end and passes.
flags_start failing "$scratch/t/plain" /
status=0
wait "$flags_pid" || status=$?
[ "$status" -eq 1 ] || fail "a failing workflow: status $status, expected 1: $(cat "$scratch/out")"
for line in "== alpine's flags: the failing workflow failed; its log:" \
    "The following tests FAILED:" \
    "== arch's flags: 100% tests passed, 0 tests failed out of 1" \
    "tests/packaging/flags.sh: failed with the flags of: alpine"; do
    grep -qF "$line" "$scratch/out" ||
        fail "a failing workflow: the output lacks \"$line\": $(cat "$scratch/out")"
done
check_parent "a failing workflow" "$scratch/t/plain"

# A git that lists all files but one and then fails, as one that meets a damaged index
# midway would; then a tar that fails after writing its archive: the run stops before any
# workflow starts, with no copy that may lack files.
stand_ins="$scratch/stand-ins"
mkdir "$stand_ins"
cat >"$stand_ins/git" <<'EOF'
#!/bin/sh
case "$*" in
*ls-files*)
    "$FLAGS_TRAP_GIT" "$@" | tr '\0' '\n' | grep -v '^slow\.sh$' | tr '\n' '\0'
    exit 128
    ;;
esac
exec "$FLAGS_TRAP_GIT" "$@"
EOF
cat >"$stand_ins/tar" <<'EOF'
#!/bin/sh
status=0
"$FLAGS_TRAP_TAR" "$@" || status=$?
for argument; do
    [ "$argument" != -cf ] || exit 2
done
exit "$status"
EOF
chmod 0755 "$stand_ins/git" "$stand_ins/tar"
FLAGS_TRAP_GIT=$(command -v git || echo git)
FLAGS_TRAP_TAR=$(command -v tar)
export FLAGS_TRAP_GIT FLAGS_TRAP_TAR
saved_path=$PATH
for failing in git tar; do
    [ "$failing" = tar ] || command -v git >/dev/null 2>&1 || continue
    rm -rf "$stand_ins/on"
    mkdir "$stand_ins/on"
    ln -s "../$failing" "$stand_ins/on/$failing"
    PATH="$stand_ins/on:$saved_path"
    flags_start quick "$scratch/t/plain" /
    PATH=$saved_path
    status=0
    wait "$flags_pid" || status=$?
    if [ "$status" -eq 0 ] || grep -q "== the quick workflow" "$scratch/out"; then
        fail "a $failing that fails while copying the tree: the run went on (status $status): $(cat "$scratch/out")"
    fi
    [ -z "$(find "$record" -name 'copy.*')" ] || fail "a $failing that fails while copying the tree: a workflow ran"
    check_parent "a $failing that fails while copying the tree" "$scratch/t/plain"
done

# A worktree whose clone has gone, which git no longer takes for one: the tree is copied
# whole, but for its .git.
if [ -d "$scratch/clone" ]; then
    mv "$scratch/clone" "$scratch/clone gone"
    flags_start quick "$scratch/t/plain" /
    status=0
    wait "$flags_pid" || status=$?
    [ "$status" -eq 0 ] || fail "a worktree whose clone has gone: status $status: $(cat "$scratch/out")"
    check_copies "a worktree whose clone has gone" \
        ".gitignore CMakeLists.txt CMakePresets.json build ignored.txt slow.sh tests untracked.txt"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures failed" >&2
    exit 1
fi
echo "flags.sh: $runs signals, a run to the end and a failing one, no workflow left running, nothing left or lost"
