# What `cmake --install` lays out: the program, its desktop entry, icons in the hicolor
# theme, AppStream metainfo, the man page when there is one, and the licences.
include(GNUInstallDirs)

set(ORVALE_APP_ID org.orvale.Orvale)
set(ORVALE_HOMEPAGE "https://github.com/orvale/orvale" CACHE STRING "The project's home page")
set(ORVALE_SCREENSHOT_URL "https://raw.githubusercontent.com/orvale/orvale/main/docs/startup.png"
    CACHE STRING "Where the metainfo's screenshot is published")
set(dist ${PROJECT_SOURCE_DIR}/dist)
set(staged ${CMAKE_BINARY_DIR}/dist)

# The icon is drawn by the program's resources; the tool enlarges it to each theme size.
set(ORVALE_ICON_SIZES 16 32 48 64 128 256)
set(icon_files)
foreach(size ${ORVALE_ICON_SIZES})
    list(APPEND icon_files ${staged}/icons/${size}x${size}/apps/${ORVALE_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
    COMMAND render_icons ${staged}/icons ${ORVALE_APP_ID} ${ORVALE_ICON_SIZES}
    DEPENDS render_icons
    COMMENT "Rendering the program icon at ${ORVALE_ICON_SIZES}")

configure_file(${dist}/${ORVALE_APP_ID}.metainfo.xml.in ${staged}/${ORVALE_APP_ID}.metainfo.xml @ONLY)
configure_file(${dist}/changelog.in ${staged}/changelog @ONLY)

# Debian keeps documentation gzipped, without a time stamp.
set(gzipped ${staged}/changelog.gz)
add_custom_command(OUTPUT ${staged}/changelog.gz
    COMMAND gzip -9 -n -c ${staged}/changelog > ${staged}/changelog.gz
    DEPENDS ${dist}/changelog.in)
set(ORVALE_MAN_PAGE ${PROJECT_SOURCE_DIR}/docs/orvale.1)
if(EXISTS ${ORVALE_MAN_PAGE})
    list(APPEND gzipped ${staged}/orvale.1.gz)
    add_custom_command(OUTPUT ${staged}/orvale.1.gz
        COMMAND gzip -9 -n -c ${ORVALE_MAN_PAGE} > ${staged}/orvale.1.gz
        DEPENDS ${ORVALE_MAN_PAGE})
    install(FILES ${staged}/orvale.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
add_custom_target(orvale_install_files ALL DEPENDS ${icon_files} ${gzipped})

install(TARGETS orvale RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${dist}/${ORVALE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${staged}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${staged}/${ORVALE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${dist}/copyright ${staged}/changelog.gz ${PROJECT_SOURCE_DIR}/LICENSE
              ${PROJECT_SOURCE_DIR}/LICENSES/OFL-1.1.txt
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# FlightGear's generic protocol for orvale: users copy it into $FG_ROOT/Protocol/.
install(FILES ${PROJECT_SOURCE_DIR}/sources/flightgear/orvale.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/orvale/flightgear)
