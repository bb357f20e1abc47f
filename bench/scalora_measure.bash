# Helpers the Scalora benchmark scripts source (not a benchmark itself):
#   measure NAME COMMAND...  runs COMMAND under GNU time -v with its output
#                            in $work and prints "SECONDS KIB" (wall time,
#                            peak memory); a failure stops the script, named
#                            NAME, with the command's own messages.
#   median                   the median of the numbers on stdin, one a line.
# The caller sets $work and $time_tool.

measure() {
  local name=$1 log="$work/time.log"
  shift
  if ! "$time_tool" -v -o "$log" "$@" >/dev/null 2>"$work/stderr.log"; then
    echo "$name: failed: $*" >&2
    cat "$work/stderr.log" >&2
    exit 1
  fi
  awk -F': ' '
    /Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; wall = s }
    /Maximum resident set size/ { rss = $2 }
    END { printf "%.3f %d\n", wall, rss }' "$log"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
