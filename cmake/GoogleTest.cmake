# GoogleTest for the suites: the system's package, or, in a cross build (no package for the target),
# built from Debian's sources (/usr/src/googletest, package googletest) by the same compiler. It is
# compiled as its own project compiles it, without this project's warning flags (third-party code,
# as the system's package is).
if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest REQUIRED)
  return()
endif()
set(KELVAMOR_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources, built for a cross build")
if(NOT EXISTS ${KELVAMOR_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${KELVAMOR_GOOGLETEST_SOURCE_DIR} (Debian package googletest)")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "GoogleMock is not used" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "GoogleTest is not installed with Kelvamor" FORCE)
add_subdirectory(${KELVAMOR_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
set_target_properties(gtest gtest_main PROPERTIES COMPILE_OPTIONS "")
