# What a Windows build (cmake/mingw-w64-x86_64.cmake) takes from the build
# machine: the header-only CLI11, copied apart so that no other header of the
# build machine is seen, and GoogleTest, built from Debian's sources with
# the same toolchain.
set(NUVIK_CLI11_HEADERS /usr/include/CLI CACHE PATH "The CLI11 headers of the build machine")
file(COPY ${NUVIK_CLI11_HEADERS} DESTINATION ${PROJECT_BINARY_DIR}/cli11)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 INTERFACE ${PROJECT_BINARY_DIR}/cli11)

if(BUILD_TESTING)
  set(NUVIK_GOOGLETEST_SOURCES /usr/src/googletest CACHE PATH "Debian's googletest sources")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${NUVIK_GOOGLETEST_SOURCES} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
  set(GTest_FOUND TRUE)
endif()
