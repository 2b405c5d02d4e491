# The static site of the browser build, at the top of the build folder: index.html, the
# loader orvale.js, the module orvale.wasm, the guide and the licences (below). Nothing is
# fetched: no Emscripten port is used.
set(web_dir ${PROJECT_SOURCE_DIR}/platform/hosts/web)
add_executable(orvale_web app/main/web_main.cpp app/main/web_options.cpp app/main/web_live.cpp)
target_link_libraries(orvale_web PRIVATE orvale_lib)
set_target_properties(orvale_web PROPERTIES OUTPUT_NAME orvale SUFFIX .js
    LINK_DEPENDS ${web_dir}/web_host.js)
target_link_options(orvale_web PRIVATE
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 "-sASYNCIFY_IMPORTS=['orvale_web_wait']"
    -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -sEXIT_RUNTIME=0
    "-sEXPORTED_FUNCTIONS=['_main','_orvale_airspeed','_orvale_acceleration','_orvale_web_read_values','_orvale_replay','_orvale_live_connection','_orvale_live_open','_orvale_live_datagram','_orvale_live_received','_orvale_live_malformed','_orvale_live_altitude','_malloc','_free']"
    "-sEXPORTED_RUNTIME_METHODS=['HEAPU8']"
    --js-library ${web_dir}/web_host.js)
configure_file(${web_dir}/index.html ${CMAKE_BINARY_DIR}/index.html COPYONLY)

# The site also carries the guide as a page with its pictures, and the licences: the program's
# and the one of the fonts its glyphs are drawn from.
find_program(ORVALE_NODE node REQUIRED)
file(GLOB guide_pictures CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/guide-*.png)
foreach(source ${guide_pictures} ${PROJECT_SOURCE_DIR}/LICENSES/OFL-1.1.txt)
    get_filename_component(name ${source} NAME)
    configure_file(${source} ${CMAKE_BINARY_DIR}/${name} COPYONLY)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt COPYONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/guide.html
    COMMAND ${ORVALE_NODE} ${web_dir}/guide_page.mjs ${PROJECT_SOURCE_DIR}/docs/GUIDE.md ${CMAKE_BINARY_DIR}/guide.html
    DEPENDS ${web_dir}/guide_page.mjs ${PROJECT_SOURCE_DIR}/docs/GUIDE.md VERBATIM)
add_custom_target(orvale_web_guide ALL DEPENDS ${CMAKE_BINARY_DIR}/guide.html)

# The recordings of real flights the page offers to replay, and their list.
file(GLOB flight_samples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/samples/*.csv)
set(sample_names "")
foreach(source ${flight_samples})
    get_filename_component(name ${source} NAME)
    configure_file(${source} ${CMAKE_BINARY_DIR}/samples/${name} COPYONLY)
    string(APPEND sample_names "${name}\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/samples/index.txt "${sample_names}")
