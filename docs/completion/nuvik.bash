# bash completion for nuvik: its options, its commands and each command's flags.
# A test keeps these lists in step with nuvik's command table.
_nuvik() {
  local current=${COMP_WORDS[COMP_CWORD]}
  local options="--log --keep-logs --init --help --version"
  local commands="resolve query set remove line count list find check next-serial append-serial
    find-serial find-serial-number remove-serial remove-all-serials simple-add-serial serial-number
    add-tds delete-databank next-numbered-file write-log trim-line-breaks cfp-read cfp-write
    cfp-delete cfp-take prefix-source split-source init-status register unregister register-info
    info is-running is-installed run ensure-running local-id pulse run-time run-date run-path
    clear-caches forget apply export import diff watch shell"
  local command="" i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      -*) ;;
      *) command=${COMP_WORDS[i]}; break ;;
    esac
  done
  local words
  case $command in
    "") words="$options $commands" ;;
    query) words="--exit-status --help" ;;
    set) words="--if-value --if-absent --help" ;;
    remove) words="--if-value --help" ;;
    apply) words="--dry-run --help" ;;
    diff) words="--json --help" ;;
    export) words="--json --help" ;;
    watch) words="--json --exit-on-change --help" ;;
    list) words="--null --json --help" ;;
    check) words="--fix-line-ends --help" ;;
    ensure-running) words="--timeout --help" ;;
    shell)
      COMPREPLY=($(compgen -f -- "$current") $(compgen -W "--help" -- "$current"))
      return
      ;;
    *) words="--help" ;;
  esac
  COMPREPLY=($(compgen -W "$words" -- "$current"))
}
complete -F _nuvik nuvik
