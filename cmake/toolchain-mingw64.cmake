# The same Windows build as a 64-bit program, for running the tests under wine on machines that
# cannot execute 32-bit code (their wine32 cannot start). The product is the 32-bit build of
# toolchain-mingw32.cmake; this one exists only to test the same sources.
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(BRELVIA_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
