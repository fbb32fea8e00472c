# bash completion for nuvik: its options, its commands and each command's
# flags; for an argument, what it names: a path of this machine for DB, A, B,
# FILE, PATH, FOLDER and LOG, a name of C:\FileLoc for NAME. A test keeps
# these lists in step with nuvik's command table; the arguments come from
# the command's own usage line (nuvik COMMAND --help).
_nuvik_argument() {
  local command=$1 at=$2
  local usage word
  usage=$("${COMP_WORDS[0]}" "$command" --help 2>/dev/null | head -n 1)
  local -a names=()
  for word in $usage; do
    case $word in
      usage: | nuvik | "$command" | \[* | *\]) ;;
      *) names+=("$word") ;;
    esac
  done
  local count=${#names[@]}
  [ "$count" = 0 ] && return
  local name=${names[count - 1]}
  [ "$at" -lt "$count" ] && name=${names[at]}
  [ "$at" -ge "$count" ] && [ "${name%...}" = "$name" ] && return
  echo "${name%...}"
}

_nuvik_fileloc_names() {
  local current=$1 key value
  while IFS= read -r -d '' key && IFS= read -r -d '' value; do
    [[ $key == "$current"* ]] && printf '%s\n' "$key"
  done < <("${COMP_WORDS[0]}" list --null 'C:\FileLoc' 2>/dev/null)
}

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
  # The argument that the current word stands for, when it is no flag.
  if [ -n "$command" ] && [[ $current != -* ]]; then
    local at=0 rest=""
    for ((i = i + 1; i < COMP_CWORD; i++)); do
      case ${COMP_WORDS[i]} in
        --) rest=1 ;;
        --if-value | --timeout) [ -z "$rest" ] && ((i++)) ;;
        --*) [ -n "$rest" ] && ((at++)) ;;
        *) ((at++)) ;;
      esac
    done
    case $(_nuvik_argument "$command" "$at") in
      DB | A | B | FILE | PATH | FOLDER | LOG)
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$current"))
        return
        ;;
      NAME)
        local IFS=$'\n'
        COMPREPLY=($(_nuvik_fileloc_names "$current"))
        return
        ;;
    esac
  fi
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
