# bash completion for vesk: its options; --screenshot takes a file.
_vesk() {
  local current=${COMP_WORDS[COMP_CWORD]}
  if [[ ${COMP_WORDS[COMP_CWORD - 1]} == --screenshot ]]; then
    COMPREPLY=($(compgen -f -- "$current"))
    return
  fi
  COMPREPLY=($(compgen -W "--open --select --find --search-all --screenshot --help --version" -- "$current"))
}
complete -F _vesk vesk
