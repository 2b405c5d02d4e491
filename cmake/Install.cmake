# What `cmake --install` lays out: the program, its desktop entry, icons in the hicolor
# theme, AppStream metainfo, the man pages, the experiment's report program, the guide and the
# licences.
include(GNUInstallDirs)

set(ORVALE_APP_ID org.orvale.Orvale)
set(ORVALE_HOMEPAGE "https://github.com/orvale/orvale" CACHE STRING "The project's home page")
set(ORVALE_SCREENSHOT_URL "https://raw.githubusercontent.com/orvale/orvale/main/docs/startup.png"
    CACHE STRING "Where the metainfo's screenshot is published")
set(dist ${PROJECT_SOURCE_DIR}/dist)
set(staged ${CMAKE_BINARY_DIR}/dist)

# The application icon is drawn as SVG (dist/); librsvg renders it at each theme size.
set(ORVALE_ICON_SVG ${dist}/${ORVALE_APP_ID}.svg)
set(ORVALE_ICON_SIZES 16 32 48 64 128 256)
find_program(ORVALE_RSVG_CONVERT rsvg-convert)
set(icon_files)
foreach(size ${ORVALE_ICON_SIZES})
    set(icon ${staged}/icons/${size}x${size}/apps/${ORVALE_APP_ID}.png)
    list(APPEND icon_files ${icon})
    if(ORVALE_RSVG_CONVERT)
        add_custom_command(OUTPUT ${icon}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${staged}/icons/${size}x${size}/apps
            COMMAND ${ORVALE_RSVG_CONVERT} --width ${size} --height ${size} --output ${icon} ${ORVALE_ICON_SVG}
            DEPENDS ${ORVALE_ICON_SVG}
            COMMENT "Rendering the application icon at ${size} px")
    else()
        add_custom_command(OUTPUT ${icon}
            COMMAND ${CMAKE_COMMAND} -E echo "rsvg-convert is not installed: scripts/setup.sh package installs it"
            COMMAND ${CMAKE_COMMAND} -E false)
    endif()
endforeach()

configure_file(${dist}/${ORVALE_APP_ID}.metainfo.xml.in ${staged}/${ORVALE_APP_ID}.metainfo.xml @ONLY)
configure_file(${dist}/changelog.in ${staged}/changelog @ONLY)

# Debian keeps documentation gzipped, without a time stamp.
set(gzipped ${staged}/changelog.gz)
add_custom_command(OUTPUT ${staged}/changelog.gz
    COMMAND gzip -9 -n -c ${staged}/changelog > ${staged}/changelog.gz
    DEPENDS ${dist}/changelog.in)
set(ORVALE_MAN_PAGE ${PROJECT_SOURCE_DIR}/docs/orvale.1)
set(ORVALE_REPORT_MAN_PAGE ${PROJECT_SOURCE_DIR}/docs/orvale-report.1)
foreach(page ${ORVALE_MAN_PAGE} ${ORVALE_REPORT_MAN_PAGE})
    if(EXISTS ${page})
        get_filename_component(name ${page} NAME)
        list(APPEND gzipped ${staged}/${name}.gz)
        add_custom_command(OUTPUT ${staged}/${name}.gz
            COMMAND gzip -9 -n -c ${page} > ${staged}/${name}.gz
            DEPENDS ${page})
        install(FILES ${staged}/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
endforeach()
# Without rsvg-convert the program still builds; installing and packaging say what is missing.
if(ORVALE_RSVG_CONVERT)
    add_custom_target(orvale_install_files ALL DEPENDS ${icon_files} ${gzipped})
else()
    add_custom_target(orvale_install_files DEPENDS ${icon_files} ${gzipped})
endif()

install(TARGETS orvale RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The experiment's report, a Python program with a module beside it (Python finds it through the
# link's target); the package suggests its libraries.
set(report_dir ${CMAKE_INSTALL_DATADIR}/orvale/report)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/tools/experiment_report.py DESTINATION ${report_dir})
install(FILES ${PROJECT_SOURCE_DIR}/tools/report_statistics.py DESTINATION ${report_dir})
file(RELATIVE_PATH report_link_target /${CMAKE_INSTALL_BINDIR} /${report_dir}/experiment_report.py)
install(CODE "file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
file(CREATE_LINK ${report_link_target} \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/orvale-report\" SYMBOLIC)")
install(FILES ${dist}/${ORVALE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${staged}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${ORVALE_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${staged}/${ORVALE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The guide with its pictures, which it names relative to itself.
file(GLOB guide_pictures CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/guide-*.png)
install(FILES ${PROJECT_SOURCE_DIR}/docs/GUIDE.md ${guide_pictures} DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${dist}/copyright ${staged}/changelog.gz ${PROJECT_SOURCE_DIR}/LICENSE
              ${PROJECT_SOURCE_DIR}/LICENSES/OFL-1.1.txt
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# FlightGear's generic protocol for orvale: users copy it into $FG_ROOT/Protocol/.
install(FILES ${PROJECT_SOURCE_DIR}/sources/flightgear/orvale.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/orvale/flightgear)
