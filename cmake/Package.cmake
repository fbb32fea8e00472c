# `cpack -G DEB` in a build folder makes two Debian packages of what
# `cmake --install` puts in place (scripts/package.sh builds them): nuvik, the
# command-line tool (component runtime), vesk, the explorer (component
# explorer), and nuvik-dev, the library for the family's other programs
# (component dev), which depends on nuvik of the same version.
# cmake/DebianStage.cmake adds what Debian asks of a package before each is
# packed; cmake/debian/ holds its files.
set(NUVIK_PACKAGE_MAINTAINER "Seed 76db55ad maintainers <maintainers@users.noreply.c-seed-76db55ad.example>"
    CACHE STRING "The maintainer named in the Debian package")

# The Debian version is the changelog's latest entry, whose upstream part must
# be the project's version: a new version needs a new entry.
file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/debian/changelog NUVIK_CHANGELOG_HEAD LIMIT_COUNT 1)
if(NOT NUVIK_CHANGELOG_HEAD MATCHES "^nuvik \\(([^)-]+)-([^)]+)\\)")
  message(FATAL_ERROR "cmake/debian/changelog does not begin with an entry \"nuvik (VERSION-REVISION)\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "cmake/debian/changelog's latest entry is of version ${CMAKE_MATCH_1}, "
                      "the project's is ${PROJECT_VERSION}: add an entry for it")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})
set(NUVIK_DEBIAN_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})

set(CPACK_PACKAGE_NAME nuvik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The install runs with the prefix /usr below a staging DESTDIR, as a
# packager's does: nuvik.pc names the prefix it is installed under.
set(CPACK_SET_DESTDIR ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
if(NUVIK_EXPLORER)
  list(APPEND CPACK_COMPONENTS_ALL explorer)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${NUVIK_PACKAGE_MAINTAINER})

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME nuvik)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "command-line tool for the databanks of the NUVIK family
The programs of the NUVIK family keep their settings and shared state in
databanks, text files of key = value lines. This package holds nuvik, the
command-line tool for scripts and terminals; the desktop explorer is in
the package vesk.")
# The programs' library dependencies, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SUGGESTS xdg-utils)

# The explorer in a package of its own, so that nuvik and nuvik-dev pull no Qt.
set(CPACK_DEBIAN_EXPLORER_PACKAGE_NAME vesk)
set(CPACK_DEBIAN_EXPLORER_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_EXPLORER_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_EXPLORER_PACKAGE_SUGGESTS "nuvik, xdg-utils")
set(CPACK_DEBIAN_EXPLORER_DESCRIPTION "desktop explorer for the databanks of the NUVIK family
The programs of the NUVIK family keep their settings and shared state in
databanks, text files of key = value lines. This package holds vesk, the
Qt desktop explorer that lists databanks, follows the entries that hold
paths and shows command-flow queues and logs.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME nuvik-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "nuvik (= ${NUVIK_DEBIAN_VERSION})")
set(CPACK_DEBIAN_DEV_DESCRIPTION "library of the NUVIK family (development files)
The programs of the NUVIK family keep their settings and shared state in
databanks, text files of key = value lines. This package holds the
family's C++20 library (the databank store, the interface files, the
STATUS client and the logs): static archives, headers, a CMake package
and a pkg-config file.")

set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianStage.cmake)
set(CPACK_NUVIK_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/cmake/debian)
set(CPACK_NUVIK_STRIP ${CMAKE_STRIP})

include(CPack)
