# The Debian package, made by CPack from the install rules: `cpack -G DEB` in the build folder
# writes tamrin_<version>_amd64.deb. Included from the top-level CMakeLists.txt, where CPack
# must be set up.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tamrin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "watch triangles in one circle with one orthocentre touch one ellipse")
set(CPACK_PACKAGE_DESCRIPTION
    "Every triangle inscribed in one circle whose altitudes meet in one point H
touches one and the same ellipse, whose foci are the circle's centre O and H.
That ellipse is also inscribed in the triangles' Euler (nine-point) circle.

Two programs animate the family of such triangles and let the ellipse appear
as their envelope: Tamrin, over the whole screen with an explanation in
Russian, which saves each run's final picture as a BMP file, and
TamrinCompact, in a plain window.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAMRIN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries (Qt's among them) from the binaries, by dpkg-shlibdeps; the fonts by hand, as
# no binary links them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
list(JOIN TAMRIN_FONT_PACKAGES ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# Qt's Wayland platform is a plugin, loaded rather than linked: without it a Wayland desktop
# runs the programs through Xwayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)

include(CPack)
