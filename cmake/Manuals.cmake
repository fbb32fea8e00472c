# The manual pages of nuvik and vesk, made from their --help and --version by
# help2man at build time, and the bash completions; both installed. The
# library's own page, nuvik-library(3), is written by hand and goes with it.
find_program(HELP2MAN help2man REQUIRED)

# Sections beyond the help come from files of docs/manual/ ([SECTION] and
# roff text, in help2man's --include form): world.h2m, the environment, drives
# and files of both programs, and PROGRAM.h2m when there is one.
# COMPONENT: the install component of the program, which its page joins.
function(nuvik_manual program summary component)
  set(page ${PROJECT_BINARY_DIR}/${program}.1)
  set(includes ${PROJECT_SOURCE_DIR}/docs/manual/world.h2m)
  if(EXISTS ${PROJECT_SOURCE_DIR}/docs/manual/${program}.h2m)
    list(APPEND includes ${PROJECT_SOURCE_DIR}/docs/manual/${program}.h2m)
  endif()
  list(TRANSFORM includes PREPEND --include= OUTPUT_VARIABLE include_options)
  add_custom_command(
    OUTPUT ${page}
    # A sanitizer build's programs would report the leaks of Qt's start-up at exit.
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 -- ${HELP2MAN} --no-info --no-discard-stderr
            --name=${summary} ${include_options} --output=${page} $<TARGET_FILE:${program}>
    DEPENDS ${program} ${includes}
    COMMENT "Manual page of ${program}"
    VERBATIM)
  add_custom_target(${program}_manual ALL DEPENDS ${page})
  add_dependencies(installables ${program}_manual)
  set_property(TARGET installables APPEND PROPERTY NUVIK_BUILT_FILES $<TARGET_FILE:${program}> ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()

nuvik_manual(nuvik "the databank, interface-file and STATUS operations for scripts and terminals" runtime)
install(FILES docs/completion/nuvik.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME nuvik)
if(NUVIK_EXPLORER)
  nuvik_manual(vesk "the explorer for the databanks of the NUVIK family" explorer)
  install(FILES docs/completion/vesk.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME vesk COMPONENT explorer)
endif()
install(FILES docs/manual/nuvik-library.3 DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT dev)
