# The Windows packages, both in the build folder and both made from one
# staged folder: varnex-VERSION-win64.zip, to unzip anywhere, and
# varnex-VERSION-win64-setup.exe, an installer (CPack's NSIS generator) into
# Program Files with a Start-menu entry and an uninstaller; `/S` installs and
# uninstalls silently. They hold the two programs, the Qt DLLs and plugins
# they load, Qt's Chinese translations, the MinGW runtime DLLs, a readme and
# the licence texts of what is shipped, so that the programs run on a
# Windows machine with nothing else installed.
#   cmake --build build-windows --target windows-zip
#   cmake --build build-windows --target windows-installer

set(VARNEX_ZIP_NAME varnex-${PROJECT_VERSION}-win64)
set(VARNEX_STAGE ${CMAKE_BINARY_DIR}/zip/${VARNEX_ZIP_NAME})
set(VARNEX_QT_PLUGINS platforms/qwindows.dll styles/qwindowsvistastyle.dll)
# licences\: each text as FILE=NAME, NAME being its name in the package.
set(VARNEX_LICENCES
  ${CMAKE_SOURCE_DIR}/packaging/windows/LICENCES.txt=README.txt
  /usr/share/common-licenses/LGPL-3=LGPL-3.txt
  /usr/share/common-licenses/GPL-3=GPL-3.txt
  /usr/share/doc/libqt6core6/copyright=Qt-Base.txt
  /usr/share/doc/libqt6serialport6/copyright=Qt-SerialPort.txt
  /usr/share/doc/libqt6charts6/copyright=Qt-Charts.txt
  /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright=MinGW-GCC-runtime.txt
  /usr/share/doc/mingw-w64-common/copyright=MinGW-w64.txt)
find_program(VARNEX_OBJDUMP NAMES x86_64-w64-mingw32-objdump REQUIRED)
find_program(VARNEX_STRIP NAMES x86_64-w64-mingw32-strip REQUIRED)
add_custom_target(windows-zip
  COMMAND ${CMAKE_COMMAND}
          -D "STAGE=${VARNEX_STAGE}"
          -D "ZIP=${CMAKE_BINARY_DIR}/${VARNEX_ZIP_NAME}.zip"
          -D "PROGRAMS=$<TARGET_FILE:varnex>;$<TARGET_FILE:varnexctl>"
          -D "QT_DIR=${VARNEX_QT_WINDOWS}"
          -D "PLUGINS=${VARNEX_QT_PLUGINS}"
          -D "TRANSLATIONS=${VARNEX_QT_TRANSLATIONS}"
          -D "LICENCES=${VARNEX_LICENCES}"
          -D "DLL_DIRS=${dll_dirs}"
          -D "README=${CMAKE_SOURCE_DIR}/packaging/windows/README.txt"
          -D "OBJDUMP=${VARNEX_OBJDUMP}"
          -D "STRIP=${VARNEX_STRIP}"
          -P ${CMAKE_SOURCE_DIR}/cmake/MakeWindowsZip.cmake
  DEPENDS varnex varnexctl
  VERBATIM)

# The installer installs the staged folder as it is.
install(DIRECTORY ${VARNEX_STAGE}/ DESTINATION .)
set(CPACK_GENERATOR NSIS)
# A 64-bit installer, as the programs are (it also runs where no 32-bit
# Windows layer is installed, as under a 64-bit-only Wine).
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_PACKAGE_NAME Varnex)
set(CPACK_PACKAGE_VENDOR Varnex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Operator console and command-line client for an electric gripper")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Varnex)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Varnex)
set(CPACK_PACKAGE_FILE_NAME ${VARNEX_ZIP_NAME}-setup)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/packaging/windows/LICENCES.txt)
# Start menu: Varnex (the console), and the uninstaller beside it.
set(CPACK_PACKAGE_EXECUTABLES varnex Varnex)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_DISPLAY_NAME Varnex)
set(CPACK_NSIS_PACKAGE_NAME Varnex)
set(CPACK_NSIS_MUI_ICON ${CMAKE_SOURCE_DIR}/src/res/win/varnex.ico)
set(CPACK_NSIS_MUI_UNIICON ${CMAKE_SOURCE_DIR}/src/res/win/varnex.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME varnex.exe)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# The uninstaller leaves no registry key behind: CPack's removes the
# product's key but not the vendor's above it.
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS
    "DeleteRegKey SHCTX \"Software\\Varnex\\Varnex\"\n  DeleteRegKey /ifempty SHCTX \"Software\\Varnex\"")
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)
find_program(VARNEX_MAKENSIS makensis REQUIRED)
add_custom_target(windows-installer
  COMMAND ${CMAKE_CPACK_COMMAND} --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake -G NSIS
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  VERBATIM)
add_dependencies(windows-installer windows-zip)
