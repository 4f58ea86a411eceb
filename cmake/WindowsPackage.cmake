# The Windows zip, varnex-VERSION-win64.zip in the build folder: the two
# programs, the Qt DLLs and plugins they load, the MinGW runtime DLLs and a
# readme, so that it runs on a Windows machine with nothing else installed.
#   cmake --build build-windows --target windows-zip

set(VARNEX_ZIP_NAME varnex-${PROJECT_VERSION}-win64)
set(VARNEX_QT_PLUGINS platforms/qwindows.dll styles/qwindowsvistastyle.dll)
find_program(VARNEX_OBJDUMP NAMES x86_64-w64-mingw32-objdump REQUIRED)
find_program(VARNEX_STRIP NAMES x86_64-w64-mingw32-strip REQUIRED)
add_custom_target(windows-zip
  COMMAND ${CMAKE_COMMAND}
          -D "STAGE=${CMAKE_BINARY_DIR}/zip/${VARNEX_ZIP_NAME}"
          -D "ZIP=${CMAKE_BINARY_DIR}/${VARNEX_ZIP_NAME}.zip"
          -D "PROGRAMS=$<TARGET_FILE:varnex>;$<TARGET_FILE:varnexctl>"
          -D "QT_DIR=${VARNEX_QT_WINDOWS}"
          -D "PLUGINS=${VARNEX_QT_PLUGINS}"
          -D "DLL_DIRS=${dll_dirs}"
          -D "README=${CMAKE_SOURCE_DIR}/packaging/windows/README.txt"
          -D "OBJDUMP=${VARNEX_OBJDUMP}"
          -D "STRIP=${VARNEX_STRIP}"
          -P ${CMAKE_SOURCE_DIR}/cmake/MakeWindowsZip.cmake
  DEPENDS varnex varnexctl
  VERBATIM)
