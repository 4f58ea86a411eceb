# Man pages: made from a program's --help with help2man at build time, or
# written by hand, and installed compressed (gzip -9n), as Debian's policy
# wants them.

find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)
include(GNUInstallDirs)

# varnex_install_man(NAME PAGE): installs PAGE as NAME.1.gz; built with ALL.
function(varnex_install_man name page)
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/man/${name}.1)
  add_custom_command(
    OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${page} ${copy}
    COMMAND ${GZIP} -9nf ${copy}
    DEPENDS ${page}
    VERBATIM)
  add_custom_target(${name}-man ALL DEPENDS ${copy}.gz)
  install(FILES ${copy}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# varnex_help2man(TARGET SUMMARY): TARGET.1 from `TARGET --help`.
function(varnex_help2man target summary)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${target}.1)
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${HELP2MAN} --no-info --no-discard-stderr --version-string=${PROJECT_VERSION}
            --name=${summary} --output=${page} $<TARGET_FILE:${target}>
    DEPENDS ${target}
    VERBATIM)
  varnex_install_man(${target} ${page})
endfunction()
