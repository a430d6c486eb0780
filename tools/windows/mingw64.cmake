# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix-threads compilers:
# std::thread and std::mutex need them). Libraries are looked for in the MinGW root and in
# the folders named by CMAKE_PREFIX_PATH (the libraries cross-built by tools/windows/deps.sh),
# never in the build machine's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(zx_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${zx_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${zx_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${zx_triple}-windres)
set(CMAKE_AR ${zx_triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${zx_triple}-gcc-ranlib-posix CACHE FILEPATH "")

# The prefixes given are roots too: a root's own folders are searched as they are.
set(CMAKE_FIND_ROOT_PATH /usr/${zx_triple} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One program that needs no DLL but SDL2's: the C and C++ runtimes, the threads library and
# zlib linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(ZLIB_USE_STATIC_LIBS ON)
