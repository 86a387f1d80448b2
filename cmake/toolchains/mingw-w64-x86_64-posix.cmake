# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix: the -posix
# compilers, whose std::thread and std::mutex work), every program linked statically so that it
# needs no DLL but the system's. The tests run under Wine: CTest starts each one through
# scripts/windows/wine-run with the build folder's own Wine prefix (made by scripts/windows/build).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KELVAMOR_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KELVAMOR_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELVAMOR_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KELVAMOR_MINGW_TRIPLET}-windres)

# Libraries and headers come from the target's own tree only, never from the host's /usr.
set(CMAKE_FIND_ROOT_PATH /usr/${KELVAMOR_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libstdc++, libgcc and winpthread inside the .exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../scripts/windows/wine-run)
# Wine shows the host's / as drive Z:. The paths compiled into the tests (the sources' fixtures, the
# shared corpus) are given on it, so that they hold whatever the test's current drive is.
set(KELVAMOR_TEST_HOST_ROOT Z:)
