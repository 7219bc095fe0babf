# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 toolchain (posix thread model).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VQS_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VQS_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VQS_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VQS_MINGW_TRIPLE}-windres)

# Libraries and headers come from the MinGW sysroot (and from VQS_WINDOWS_LIBS, the prefix with
# the static image libraries built for this toolchain); packages are searched on both sides.
set(CMAKE_FIND_ROOT_PATH /usr/${VQS_MINGW_TRIPLE} ${VQS_WINDOWS_LIBS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# The C and C++ runtimes go into the module itself, so it needs only Windows system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
