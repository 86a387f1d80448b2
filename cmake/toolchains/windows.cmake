# The Windows build (the "windows" preset of CMakePresets.json, scripts/windows/build): 64-bit
# Windows with Debian's mingw-w64, as mingw-w64-x86_64-posix.cmake says, against a static Qt 6 for
# Windows when KELVAMOR_WINDOWS_QT names one (an unpacked prefix, from the environment on the first
# configure, then kept in the cache): the window program and its suites are built then; without
# it, what needs no Qt (the top CMakeLists.txt decides from whether Qt is found).
if(NOT DEFINED KELVAMOR_WINDOWS_QT)
  set(KELVAMOR_WINDOWS_QT "$ENV{KELVAMOR_WINDOWS_QT}" CACHE PATH "An unpacked static Qt 6 for Windows (empty: none)")
endif()
# The compiler checks' own projects see the choice too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KELVAMOR_WINDOWS_QT)
if(KELVAMOR_WINDOWS_QT)
  set(QT_CHAINLOAD_TOOLCHAIN_FILE ${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64-posix.cmake)
  # moc and the other tools run on the build machine: the host's Qt of the same version.
  set(QT_HOST_PATH /usr)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake)
  include(${KELVAMOR_WINDOWS_QT}/lib/cmake/Qt6/qt.toolchain.cmake)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64-posix.cmake)
endif()
