# A Debian package of the program: `cpack --config build/default/CPackConfig.cmake`.
# The libraries it needs are read from the binary (dpkg-shlibdeps); the CJK
# fonts are named, since the window's captions need them and no binary
# links against them, and so is HarfBuzz's subsetter, which the window opens on
# first use (deferred_libraries/) and no binary links either.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME subject-grouping)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Subject Grouping developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "divide subjects at random into balanced groups")
set(CPACK_PACKAGE_DESCRIPTION
    "A small desktop program for laboratory researchers: type the roster of\n"
    "subject IDs and body weights into a grid, and it divides the subjects at\n"
    "random into equal-size groups whose weight sums are balanced within a\n"
    "relative tolerance. The window is in Simplified Chinese. The command line\n"
    "grouping-cli makes the same grouping from a roster file, for scripts.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${GROUPING_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, libharfbuzz-subset0 (>= 6.0.0), libdeflate0")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
