# The manual pages of nuvik and vesk, made from their --help and --version by
# help2man at build time, and the bash completions; both installed.
find_program(HELP2MAN help2man REQUIRED)

function(nuvik_manual program summary)
  set(page ${PROJECT_BINARY_DIR}/${program}.1)
  add_custom_command(
    OUTPUT ${page}
    # A sanitizer build's programs would report the leaks of Qt's start-up at exit.
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 -- ${HELP2MAN} --no-info --no-discard-stderr
            --name=${summary} --output=${page} $<TARGET_FILE:${program}>
    DEPENDS ${program}
    COMMENT "Manual page of ${program}"
    VERBATIM)
  add_custom_target(${program}_manual ALL DEPENDS ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

nuvik_manual(nuvik "the databank, interface-file and STATUS operations for scripts and terminals")
install(FILES docs/completion/nuvik.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME nuvik)
if(NUVIK_EXPLORER)
  nuvik_manual(vesk "the explorer for the databanks of the NUVIK family")
  install(FILES docs/completion/vesk.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME vesk)
endif()
