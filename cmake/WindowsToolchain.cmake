# Cross-building for Windows (x86_64, MinGW-w64) against a Qt built for it.
# Qt comes from $VARNEX_QT_WINDOWS, else from build-windows-qt/qt6-mingw in
# the source tree, where scripts/build-windows.sh unpacks or builds it.
# The host's Qt (same version) serves moc, rcc and uic.

if(NOT VARNEX_QT_WINDOWS)
  if(DEFINED ENV{VARNEX_QT_WINDOWS} AND NOT "$ENV{VARNEX_QT_WINDOWS}" STREQUAL "")
    set(VARNEX_QT_WINDOWS "$ENV{VARNEX_QT_WINDOWS}")
  else()
    get_filename_component(VARNEX_QT_WINDOWS "${CMAKE_CURRENT_LIST_DIR}/../build-windows-qt/qt6-mingw" ABSOLUTE)
  endif()
endif()
if(NOT EXISTS "${VARNEX_QT_WINDOWS}/lib/cmake/Qt6/qt.toolchain.cmake")
  message(FATAL_ERROR "No Qt for Windows in ${VARNEX_QT_WINDOWS}: run scripts/build-windows.sh, "
                      "or set VARNEX_QT_WINDOWS to a Qt 6 built with MinGW-w64")
endif()
set(VARNEX_QT_WINDOWS "${VARNEX_QT_WINDOWS}" CACHE PATH "Qt for Windows (MinGW-w64)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VARNEX_QT_WINDOWS)

set(QT_HOST_PATH /usr CACHE PATH "The host's Qt, whose tools the build runs")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "The host Qt's CMake packages")
include("${VARNEX_QT_WINDOWS}/lib/cmake/Qt6/qt.toolchain.cmake")
