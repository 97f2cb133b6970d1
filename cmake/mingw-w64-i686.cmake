# The 32-bit Windows program (x86), which runs on every supported Windows, 32- and 64-bit.
set(PRICELIST_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
