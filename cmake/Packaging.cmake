# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package `make deb` builds: one binary package installing under /usr, its dependencies
# worked out by dpkg-shlibdeps, the program stripped and its debug symbols kept apart. The hardening
# flags come from dpkg-buildflags when the build folder is configured (Makefile).
set(TARNWICK_MAINTAINER "The Tarnwick developers <tarnwick@users.noreply.github.com>"
    CACHE STRING "The package's maintainer, as Debian writes one: name <address>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VENDOR "The Tarnwick developers")
set(CPACK_PACKAGE_CONTACT "${TARNWICK_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keeps one downloads folder in order")
set(CPACK_PACKAGE_DESCRIPTION
    "Tarnwick lists the files at the top level of a downloads folder, newest first,
with the address each one was downloaded from. It finds files that are exact
copies of each other, and files a selection into folders by type, archives it,
or moves it to the Trash, always after asking. Every move is recorded and can
be undone from the activity history, and no file is ever overwritten.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TARNWICK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TARNWICK_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the program loads at run time rather than links: the toolkit's display plugins, its SVG support
# (the icon theme's symbols), the symbols themselves, and the MIME database the scanner classifies by.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, adwaita-icon-theme, shared-mime-info")
# Opening a file, a folder or an address hands it to the desktop.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The program is stripped as it is staged, its debug symbols kept beside the package by build id.
# (CPack's own -dbgsym package, in CMake 3.25, lists its file under the build folder's path in its
# md5sums, which dpkg and lintian reject.)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/SplitDebugSymbols.cmake)

include(CPack)
