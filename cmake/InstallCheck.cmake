# `cmake --install` copies what the build made. The target `installables`
# builds all of it (the programs, their manual pages and the library's
# archives; ./run.sh builds it), and the install checks first that all of it
# is there: a build of only some targets stops the install before it copies
# anything, with the list of what is missing, and not halfway through.
add_custom_target(installables)
add_dependencies(installables nuvik_library nuvik_platform)
# The files the install copies from the build tree; nuvik_manual() adds each
# program and its page.
set_property(TARGET installables PROPERTY NUVIK_BUILT_FILES
             $<TARGET_FILE:nuvik_library> $<TARGET_FILE:nuvik_platform>)
install(CODE "set(nuvik_built \"$<TARGET_GENEX_EVAL:installables,$<TARGET_PROPERTY:installables,NUVIK_BUILT_FILES>>\")
set(nuvik_build_dir \"${PROJECT_BINARY_DIR}\")" ALL_COMPONENTS)
install(CODE [[
  set(missing "")
  foreach(file IN LISTS nuvik_built)
    if(NOT EXISTS "${file}")
      string(APPEND missing "\n  ${file}")
    endif()
  endforeach()
  if(missing)
    message(FATAL_ERROR "Nothing installed: the build has not made${missing}\n"
                        "Build it first: cmake --build ${nuvik_build_dir} --target installables")
  endif()
]] ALL_COMPONENTS)
