# add_kelvamor_test(<name> SOURCES <files...> LIBS <targets...> [ENV <VAR=value...>] [LABELS <labels...>]
#                   [TIMEOUT <seconds>] [COST <seconds>] [NOT_ON_WINDOWS <Suite.Test patterns...>])
# One GoogleTest executable registered with CTest; include paths are rooted at src/ and tests/.
# NOT_ON_WINDOWS names the suite's tests (GoogleTest filter patterns) that the Windows build does
# not run: each is written on a fact of Linux or of its desktop, given with its reason beside the call.
# KELVAMOR_TEST_HOST_ROOT (set by a toolchain whose tests run under an emulator) goes before the
# paths compiled into a suite: the host's root as the test program sees it.
# TIMEOUT (default 300 s) ends a suite that hangs; it is many times what a suite takes on a loaded
# machine, so that only a hang reaches it.
# COST (none by default) marks one of the few suites that run much longer than the rest: about its
# seconds in a sanitizer build. When CTest runs several suites at once it starts the costliest first,
# so that a long suite does not start last and run alone at the end. (It learns the times of a
# build folder's earlier runs too, but CI's build folders are new.)
# KELVAMOR_LEFT_OUT_SUITES (a list of suite names, empty by default) leaves those suites out of the
# build altogether: for a build folder that runs only some of them (a sanitizer stage of CI).
set(KELVAMOR_LEFT_OUT_SUITES "" CACHE STRING "Test suites not built in this build folder")
# KELVAMOR_SUITE_COMPILE_OPTIONS (empty by default) are added to the suites' own sources only, after
# the build's: e.g. -O0 where compile time counts more than the suites' speed (the Windows build
# under Wine, scripts/windows/build); the code under test keeps the build's optimisation.
set(KELVAMOR_SUITE_COMPILE_OPTIONS "" CACHE STRING "Compile options for the test suites' own sources")
# The window suites' platform: offscreen (headless) where Qt has it as a plugin beside the library;
# Windows' own in the Windows build, whose static Qt draws text only with the system's fonts there
# (its offscreen platform finds none), on the display scripts/windows/build gives Wine.
if(WIN32)
  set(KELVAMOR_TEST_QPA_PLATFORM windows)
else()
  set(KELVAMOR_TEST_QPA_PLATFORM offscreen)
endif()
function(add_kelvamor_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT;COST" "SOURCES;LIBS;ENV;LABELS;NOT_ON_WINDOWS" ${ARGN})
  if(name IN_LIST KELVAMOR_LEFT_OUT_SUITES)
    return()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  # The suites' own sources keep line tables only (file and line in a failure or a backtrace): full
  # debugging information for their many assertions costs compile and link time and disk, and a
  # failing suite is read from its messages (bench/sanitizer-compile-cost.sh prints the compile
  # time of both); the code under test keeps the build's.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Debug>:-g1> ${KELVAMOR_SUITE_COMPILE_OPTIONS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    KELVAMOR_SHARED_DIR="${KELVAMOR_TEST_HOST_ROOT}${PROJECT_SOURCE_DIR}/../shared"
    KELVAMOR_SOURCE_DIR="${KELVAMOR_TEST_HOST_ROOT}${PROJECT_SOURCE_DIR}")
  set(arguments)
  if(WIN32 AND ARG_NOT_ON_WINDOWS)
    list(JOIN ARG_NOT_ON_WINDOWS ":" left_out)
    set(arguments "--gtest_filter=-${left_out}")
  endif()
  add_test(NAME ${name} COMMAND ${name} ${arguments})
  set(env "QT_QPA_PLATFORM=${KELVAMOR_TEST_QPA_PLATFORM}" "XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime" ${ARG_ENV})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${ARG_TIMEOUT})
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  if(ARG_COST)
    set_tests_properties(${name} PROPERTIES COST ${ARG_COST})
  endif()
endfunction()
