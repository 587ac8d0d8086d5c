# cpack -G DEB: a Debian package of the installed tree under /usr. The
# dependencies come from the binaries (dpkg-shlibdeps); the maintainer
# scripts in this folder set the machine up and take it back.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "quorvane")
set(CPACK_PACKAGE_VENDOR "Quorvane")
set(CPACK_PACKAGE_CONTACT "Quorvane maintainers <maintainers@quorvane.invalid>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "set-top box recording scheduler with IR learning")
set(CPACK_PACKAGE_DESCRIPTION
    "Quorvane records TV from a set-top box: a system service keeps each user's\n recording schedules, wakes the PC and starts the recordings; desktop programs\n plan the recordings, teach the PC the box's remote control keys and manage\n the boxes; a handler schedules recordings from TitanTV programme files.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_INSTALL_PREFIX "/usr")
# Absolute destinations (the unit, the autostart entry) land in the package
# root rather than on the building machine.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "video")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Besides the libraries: the bus daemon and systemd the service runs under,
# and the tools the maintainer scripts and the file type registration call.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "dbus, systemd, shared-mime-info")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "desktop-file-utils, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${CMAKE_CURRENT_LIST_DIR}/postinst;${CMAKE_CURRENT_LIST_DIR}/prerm;${CMAKE_CURRENT_LIST_DIR}/postrm;${CMAKE_CURRENT_LIST_DIR}/conffiles")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE "xz")
include(CPack)
