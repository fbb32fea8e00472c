# What `cmake --install` puts in place for programs that use the library: the
# public headers under include/nuvik, the archives, the CMake package
# (find_package(nuvik) gives nuvik::library) and nuvik.pc for pkg-config.
include(CMakePackageConfigHelpers)

# Only the public headers; the modules' private headers (each module's
# private/ folder) stay in the source tree. In this tree a header includes
# another by its folder ("platform/Stamp.h"); installed, every one of them
# stands below include/nuvik and says "nuvik/platform/Stamp.h", so that a
# consumer's include path holds the prefix's include folder alone and no
# folder of generic names (platform/, logs/): #include <nuvik/nuvik.h>, or
# <nuvik/databank/Data.h> and the like.
set(NUVIK_MODULE_HEADERS
  databank/Data.h
  databank/Health.h
  interface/File.h
  logs/Logs.h
  status/Status.h
  platform/Clock.h
  platform/Error.h
  platform/Hooks.h
  platform/Stamp.h
)
install(CODE "set(nuvik_headers \"nuvik/nuvik.h;${NUVIK_MODULE_HEADERS}\")
set(nuvik_source_dir \"${PROJECT_SOURCE_DIR}\")
set(nuvik_include_dir \"${CMAKE_INSTALL_INCLUDEDIR}\")" COMPONENT dev)
install(CODE [[
  foreach(header IN LISTS nuvik_headers)
    string(REGEX REPLACE "^nuvik/" "" installed_name "${header}")
    set(installed "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${nuvik_include_dir}/nuvik/${installed_name}")
    message(STATUS "Installing: ${installed}")
    file(READ "${nuvik_source_dir}/${header}" text)
    string(REGEX REPLACE "#include \"(databank|interface|logs|status|platform)/" "#include \"nuvik/\\1/"
           text "${text}")
    file(WRITE "${installed}" "${text}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${installed}")
  endforeach()
]] COMPONENT dev)

set_target_properties(nuvik_platform PROPERTIES EXPORT_NAME platform)
set_target_properties(nuvik_library PROPERTIES EXPORT_NAME library)
# Archives built with the sanitizers need their runtimes in every program that links them.
if(NUVIK_SANITIZE_LINK_OPTIONS)
  target_link_options(nuvik_platform INTERFACE $<INSTALL_INTERFACE:${NUVIK_SANITIZE_LINK_OPTIONS}>)
endif()

install(TARGETS nuvik_platform nuvik_library EXPORT nuvikTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)

set(NUVIK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/nuvik)
install(EXPORT nuvikTargets NAMESPACE nuvik:: DESTINATION ${NUVIK_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(cmake/nuvikConfig.cmake.in ${PROJECT_BINARY_DIR}/nuvikConfig.cmake
                              INSTALL_DESTINATION ${NUVIK_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/nuvikConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/nuvikConfig.cmake ${PROJECT_BINARY_DIR}/nuvikConfigVersion.cmake
        DESTINATION ${NUVIK_CMAKE_DIR} COMPONENT dev)

# nuvik.pc names the prefix it is installed under (--prefix at install time
# too), so that its folders read /usr/include and /usr/lib/... in a package,
# which pkg-config leaves out as the compiler's own. A tree that is not at its
# prefix (below DESTDIR, an unpacked package) is used with
# `pkg-config --define-variable=prefix=DIR`.
set(NUVIK_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
list(JOIN NUVIK_SANITIZE_LINK_OPTIONS " " NUVIK_PKGCONFIG_LINK_OPTIONS)
configure_file(cmake/nuvik.pc.in ${PROJECT_BINARY_DIR}/nuvik.pc.body @ONLY)
install(CODE "set(nuvik_pc_body \"${PROJECT_BINARY_DIR}/nuvik.pc.body\")
set(nuvik_pc_dir \"${NUVIK_PKGCONFIG_DIR}\")" COMPONENT dev)
install(CODE [[
  set(pc "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${nuvik_pc_dir}/nuvik.pc")
  message(STATUS "Installing: ${pc}")
  file(READ "${nuvik_pc_body}" body)
  file(WRITE "${pc}" "prefix=${CMAKE_INSTALL_PREFIX}\n${body}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${pc}")
]] COMPONENT dev)
