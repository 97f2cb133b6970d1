# Cross-compiling the Windows program with mingw-w64 (posix threads, which GoogleTest needs), for
# the target ${PRICELIST_MINGW_TRIPLE}: x86_64-w64-mingw32 (64-bit) or i686-w64-mingw32 (32-bit).
set(CMAKE_SYSTEM_NAME Windows)
if(PRICELIST_MINGW_TRIPLE MATCHES "^i686")
  set(CMAKE_SYSTEM_PROCESSOR x86)
else()
  set(CMAKE_SYSTEM_PROCESSOR x86_64)
endif()
set(CMAKE_C_COMPILER ${PRICELIST_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PRICELIST_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PRICELIST_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${PRICELIST_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# ctest runs the programs under Wine, through a wrapper that sets up the prefix and locale when
# ctest is started by hand and turns Wine's CR LF output into lines ctest can parse.
get_filename_component(_pricelist_wine_exec "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-exec.sh" ABSOLUTE)
if(EXISTS "${_pricelist_wine_exec}")
  set(CMAKE_CROSSCOMPILING_EMULATOR "${_pricelist_wine_exec}")
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR wine)
endif()
