# Installing Varnex like any desktop program, and its Debian package.

include(GNUInstallDirs)

install(TARGETS varnex varnex-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
varnex_install_man(varnex ${CMAKE_CURRENT_SOURCE_DIR}/docs/varnex.1)
varnex_help2man(varnex-sim "simulated gripper controller boards on a pseudo-terminal")
install(FILES docs/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/varnex)
install(FILES src/res/varnex.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES src/res/varnex.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES src/res/varnex-32.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME varnex.png)
install(FILES src/res/varnex-16.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/16x16/apps RENAME varnex.png)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Varnex developers <dev@varnex.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Operator console for an electric robot gripper on a serial line")
set(CPACK_PACKAGE_DESCRIPTION
    "Sends the gripper controller board its commands (open, grab, limits, emergency stop, status polling) and shows its replies. Includes varnexctl, which drives the board from scripts and test benches, varnex-sim, a simulated gripper board on a pseudo-terminal, and varnex-bridge, which serves the boards of a station's serial lines to an MQTT broker (a systemd unit, varnex-bridge@.service, runs one per /etc/varnex/NAME.ini).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6serialport6 (>= 6.4), libqt6charts6 (>= 6.4), libudev1, libxcb1, libmosquitto1, qt6-qpa-plugins, libc6, libstdc++6, fonts-arphic-uming")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "mosquitto, mosquitto-clients")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk, qt6-translations-l10n, bash-completion")
include(CPack)
