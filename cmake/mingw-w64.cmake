# Cross-building the Windows executable with Debian's mingw-w64 toolchain,
# posix-threads flavour (std::thread and std::mutex need it).
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#         -DCMAKE_BUILD_TYPE=Release
#   cmake --build build-win
#
# The asset compilers still run on the build machine: tools/CMakeLists.txt
# builds them natively when CMAKE_CROSSCOMPILING is set.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUILLAR_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUILLAR_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILLAR_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${QUILLAR_MINGW_PREFIX}-windres)
set(CMAKE_AR ${QUILLAR_MINGW_PREFIX}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${QUILLAR_MINGW_PREFIX}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${QUILLAR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained executable: the C++ runtime and winpthreads linked in,
# no console window; release builds without symbols.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -mwindows")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
