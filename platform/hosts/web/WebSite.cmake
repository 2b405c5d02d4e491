# The static site of the browser build, at the top of the build folder: index.html, the
# loader orvale.js and the module orvale.wasm. Nothing is fetched: no Emscripten port is used.
set(web_dir ${PROJECT_SOURCE_DIR}/platform/hosts/web)
add_executable(orvale_web app/main/web_main.cpp)
target_link_libraries(orvale_web PRIVATE orvale_lib)
set_target_properties(orvale_web PROPERTIES OUTPUT_NAME orvale SUFFIX .js
    LINK_DEPENDS ${web_dir}/web_host.js)
target_link_options(orvale_web PRIVATE
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 "-sASYNCIFY_IMPORTS=['orvale_web_wait']"
    -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -sEXIT_RUNTIME=0
    "-sEXPORTED_FUNCTIONS=['_main','_orvale_airspeed','_orvale_acceleration']"
    --js-library ${web_dir}/web_host.js)
configure_file(${web_dir}/index.html ${CMAKE_BINARY_DIR}/index.html COPYONLY)
