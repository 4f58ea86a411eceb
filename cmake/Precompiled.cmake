# Most of the time a large file of ours takes to compile goes to the headers
# it includes. A host target parses them once into a precompiled header, and
# the targets built with the same flags reuse it.
#
#   varnex_pch_host(HOST HEADERS <header>... LIBS <library>...)
#     HOST is an object library that only builds the precompiled header;
#     LIBS give it the definitions and include paths that all its users
#     have, and no more: the compiler refuses the header in a file where a
#     definition made for it is missing. It has our warnings too, since
#     -Wpedantic changes what the compiler predefines.
#   varnex_use_pch(HOST TARGET...)
#     TARGETs compile with HOST's precompiled header.

function(varnex_pch_host host)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "HEADERS;LIBS")
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${host}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled header's own translation unit.\n")
  add_library(${host} OBJECT ${source})
  target_link_libraries(${host} PRIVATE ${arg_LIBS} varnex_warnings)
  target_precompile_headers(${host} PRIVATE ${arg_HEADERS})
endfunction()

function(varnex_use_pch host)
  foreach(target IN LISTS ARGN)
    target_precompile_headers(${target} REUSE_FROM ${host})
  endforeach()
endfunction()
