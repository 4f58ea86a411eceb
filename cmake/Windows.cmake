# The Windows build, cross-built with MinGW-w64: its programs and suites run
# under Wine here (CTest runs them through build-windows/wine-run.sh).

# Wine, its own prefix in the build tree, and the folders of the DLLs the
# programs need (Qt's and the MinGW runtime's) as Windows paths.
find_program(VARNEX_WINE wine REQUIRED)
find_program(VARNEX_WINESERVER NAMES wineserver wineserver64 PATHS /usr/lib/wine REQUIRED)
function(varnex_windows_path out path)
  string(REPLACE "/" "\\" path "${path}")
  set(${out} "Z:${path}" PARENT_SCOPE)
endfunction()
set(dll_dirs "${VARNEX_QT_WINDOWS}/bin")
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(found "${found}" DIRECTORY)
  get_filename_component(found "${found}" REALPATH)
  list(APPEND dll_dirs "${found}")
endforeach()
list(REMOVE_DUPLICATES dll_dirs)
set(windows_dirs "")
foreach(dir ${dll_dirs})
  varnex_windows_path(dir "${dir}")
  list(APPEND windows_dirs "${dir}")
endforeach()
list(JOIN windows_dirs ";" VARNEX_WINEPATH)
set(VARNEX_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
varnex_windows_path(VARNEX_FONTDIR /usr/share/fonts/truetype/dejavu)
configure_file(cmake/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Every program of the build runs through it when CTest runs it.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)

# Qt's own texts in Chinese, which the console loads from translations\
# beside it; the host's Qt is the same version as the one shipped.
set(VARNEX_QT_TRANSLATIONS /usr/share/qt6/translations/qtbase_zh_CN.qm)

# varnex_windows_resources(TARGET DESCRIPTION): the program's icon, its
# version record (product Varnex, the project's version, DESCRIPTION) and its
# manifest, built into TARGET.exe.
enable_language(RC)
function(varnex_windows_resources target description)
  set(VARNEX_RC_NAME ${target})
  set(VARNEX_RC_DESCRIPTION "${description}")
  set(VARNEX_RC_ICON ${PROJECT_SOURCE_DIR}/src/res/win/varnex.ico)
  set(dir ${CMAKE_BINARY_DIR}/resources/${target})
  set(VARNEX_RC_MANIFEST ${dir}/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/src/res/win/VarnexProgram.manifest.in ${VARNEX_RC_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/src/res/win/VarnexProgram.rc.in ${dir}/${target}.rc @ONLY)
  set_source_files_properties(${dir}/${target}.rc PROPERTIES OBJECT_DEPENDS "${VARNEX_RC_ICON};${VARNEX_RC_MANIFEST}")
  target_sources(${target} PRIVATE ${dir}/${target}.rc)
endfunction()
