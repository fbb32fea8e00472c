# What `cmake --install` puts in place for programs that use the library: the
# public headers under include/nuvik, the archives, the CMake package
# (find_package(nuvik) gives nuvik::library) and nuvik.pc for pkg-config.
include(CMakePackageConfigHelpers)

# Only the public headers; the modules' private headers (each module's
# private/ folder) stay in the source tree.
install(FILES nuvik/nuvik.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/nuvik)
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
foreach(header IN LISTS NUVIK_MODULE_HEADERS)
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/nuvik/${folder})
endforeach()

set_target_properties(nuvik_platform PROPERTIES EXPORT_NAME platform)
set_target_properties(nuvik_library PROPERTIES EXPORT_NAME library)
# Archives built with the sanitizers need their runtimes in every program that links them.
if(NUVIK_SANITIZE_LINK_OPTIONS)
  target_link_options(nuvik_platform INTERFACE $<INSTALL_INTERFACE:${NUVIK_SANITIZE_LINK_OPTIONS}>)
endif()

install(TARGETS nuvik_platform nuvik_library EXPORT nuvikTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})

set(NUVIK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/nuvik)
install(EXPORT nuvikTargets NAMESPACE nuvik:: DESTINATION ${NUVIK_CMAKE_DIR})
configure_package_config_file(cmake/nuvikConfig.cmake.in ${PROJECT_BINARY_DIR}/nuvikConfig.cmake
                              INSTALL_DESTINATION ${NUVIK_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/nuvikConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/nuvikConfig.cmake ${PROJECT_BINARY_DIR}/nuvikConfigVersion.cmake
        DESTINATION ${NUVIK_CMAKE_DIR})

# nuvik.pc names the prefix relative to its own folder, so the installed tree
# works wherever it is put (--prefix at install time, DESTDIR, a package).
set(NUVIK_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH NUVIK_PKGCONFIG_TO_PREFIX /prefix/${NUVIK_PKGCONFIG_DIR} /prefix)
string(REGEX REPLACE "/$" "" NUVIK_PKGCONFIG_TO_PREFIX ${NUVIK_PKGCONFIG_TO_PREFIX})
list(JOIN NUVIK_SANITIZE_LINK_OPTIONS " " NUVIK_PKGCONFIG_LINK_OPTIONS)
configure_file(cmake/nuvik.pc.in ${PROJECT_BINARY_DIR}/nuvik.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/nuvik.pc DESTINATION ${NUVIK_PKGCONFIG_DIR})
