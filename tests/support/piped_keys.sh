# Keys piped into a run without a terminal. The run may end without reading them (a
# batch run never holds there, a run may fail first): the writer ignores SIGPIPE, so
# under `set -o pipefail` the pipeline's status is the run's own.
#   piped_keys FORMAT [ARG...] -- COMMAND...   (FORMAT and ARGs as printf takes them)
piped_keys() {
  local format=$1
  shift
  local args=()
  while [ "$#" -gt 0 ] && [ "$1" != -- ]; do
    args+=("$1")
    shift
  done
  shift
  { trap '' PIPE; printf "$format" "${args[@]}" 2>/dev/null || true; } | "$@"
}
