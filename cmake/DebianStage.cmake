# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on the staged trees of the Debian
# packages, before they are packed: what Debian asks of a package beyond what
# `cmake --install` puts in place.
#  - programs stripped, and without the sections .comment and .note; archives
#    without debug information, .comment and .note, their members' dates and
#    owners zeroed (as dh_strip does);
#  - manual pages compressed with gzip -9n (no name, no date);
#  - usr/share/doc/PACKAGE/copyright and changelog.Debian.gz in each package;
#  - usr/share/lintian/overrides/nuvik, each override with its reason.
find_program(NUVIK_GZIP gzip REQUIRED)

function(nuvik_run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}")
  endif()
endfunction()

foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  set(root ${CPACK_TEMPORARY_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX})
  if(NOT IS_DIRECTORY ${root})
    message(FATAL_ERROR "no staged tree of ${component} at ${root}")
  endif()

  file(GLOB_RECURSE files LIST_DIRECTORIES false ${root}/*)
  foreach(file IN LISTS files)
    if(IS_SYMLINK ${file})
      continue()
    endif()
    file(READ ${file} magic LIMIT 8 HEX)
    if(magic MATCHES "^7f454c46")
      nuvik_run(${CPACK_NUVIK_STRIP} --remove-section=.comment --remove-section=.note ${file})
    elseif(magic STREQUAL "213c617263683e0a")
      nuvik_run(${CPACK_NUVIK_STRIP} --strip-debug --remove-section=.comment --remove-section=.note
                --enable-deterministic-archives ${file})
    endif()
  endforeach()

  file(GLOB_RECURSE pages ${root}/share/man/*.[1-9])
  foreach(page IN LISTS pages)
    nuvik_run(${NUVIK_GZIP} -9nf ${page})
  endforeach()

  set(doc ${root}/share/doc/${package})
  file(MAKE_DIRECTORY ${doc})
  file(COPY_FILE ${CPACK_NUVIK_DEBIAN_DIR}/copyright ${doc}/copyright)
  execute_process(COMMAND ${NUVIK_GZIP} -9nc ${CPACK_NUVIK_DEBIAN_DIR}/changelog
                  OUTPUT_FILE ${doc}/changelog.Debian.gz COMMAND_ERROR_IS_FATAL ANY)

  if(EXISTS ${CPACK_NUVIK_DEBIAN_DIR}/${package}.lintian-overrides)
    file(MAKE_DIRECTORY ${root}/share/lintian/overrides)
    file(COPY_FILE ${CPACK_NUVIK_DEBIAN_DIR}/${package}.lintian-overrides ${root}/share/lintian/overrides/${package})
  endif()
endforeach()
