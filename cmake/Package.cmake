# `cpack -G DEB` in a build folder makes one Debian package of everything that
# `cmake --install` puts in place (scripts/package.sh builds one).
set(NUVIK_PACKAGE_MAINTAINER "Seed 76db55ad maintainers <maintainers@users.noreply.c-seed-76db55ad.example>"
    CACHE STRING "The maintainer named in the Debian package")

set(CPACK_PACKAGE_NAME nuvik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "databank explorer, command-line tool and library of the NUVIK family")
set(CPACK_PACKAGE_DESCRIPTION "\
The programs of the NUVIK family keep their settings and shared state in
databanks, text files of key = value lines. This package holds vesk, the
desktop explorer; nuvik, the command-line tool; and the family's library
(static archives, headers, CMake package and pkg-config file).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${NUVIK_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The binaries' library dependencies, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xdg-utils)

include(CPack)
