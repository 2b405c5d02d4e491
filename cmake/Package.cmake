# `make package`: a Debian package of what cmake/Install.cmake lays out, its dependencies
# computed from the program's shared libraries by dpkg-shlibdeps, and python3.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvale)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "non-linear and conventional aircraft instrument tapes side by side")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A desktop demonstration of aircraft instrument tapes: one window shows one
simulated flight twice, on non-linear tapes that keep an enlarged zone around
the current airspeed and altitude and squeeze the rest of the range into view,
and on conventional evenly scaled tapes. Scroll bars set acceleration,
airspeed, vertical speed and altitude; a 50 Hz clock flies the values.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The orvale developers <orvale@orvale.org>" CACHE STRING
    "The Debian package's maintainer")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ORVALE_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# orvale-report is a Python 3 program; it says which of its libraries are missing when run.
set(CPACK_DEBIAN_PACKAGE_DEPENDS python3)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-numpy, python3-scipy, python3-matplotlib, python3-statsmodels")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
