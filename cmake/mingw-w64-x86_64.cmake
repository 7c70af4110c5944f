# Cross-builds the programs as 64-bit Windows console programs with Debian's
# MinGW-w64 (g++-mingw-w64-x86-64), and runs what it builds under Wine:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The -posix variant has the C++ thread support (GoogleTest needs it).
set(TXT2_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TXT2_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TXT2_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TXT2_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TXT2_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Linked statically: the programs need no DLL beside the system's own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(TXT2_WINE wine)
if(TXT2_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TXT2_WINE})
endif()
