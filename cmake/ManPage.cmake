# Man pages made from a program's --help with help2man at build time, and
# installed with the program.

find_program(HELP2MAN help2man REQUIRED)
include(GNUInstallDirs)

# varnex_help2man(TARGET SUMMARY): TARGET.1 from `TARGET --help`.
function(varnex_help2man target summary)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${target}.1)
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${HELP2MAN} --no-info --no-discard-stderr --version-string=${PROJECT_VERSION}
            --name=${summary} --output=${page} $<TARGET_FILE:${target}>
    DEPENDS ${target}
    VERBATIM)
  add_custom_target(${target}-man ALL DEPENDS ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
