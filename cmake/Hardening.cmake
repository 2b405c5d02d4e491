# Debian's hardening flags, as dpkg-buildflags gives them with every feature on: fortified
# string and memory functions, stack protector, format checks, read-only relocations bound at
# start-up. The optimisation and debug flags stay the build type's. Not for the sanitizer
# build (it checks more, and _FORTIFY_SOURCE needs optimisation) nor the browser build.
option(ORVALE_HARDENING "Build with Debian's hardening flags" ON)
if(NOT ORVALE_HARDENING OR ORVALE_SANITIZE OR EMSCRIPTEN OR CMAKE_BUILD_TYPE STREQUAL "Debug")
    return()
endif()

find_program(ORVALE_DPKG_BUILDFLAGS dpkg-buildflags)
function(orvale_buildflags var name fallback)
    set(flags ${fallback})
    if(ORVALE_DPKG_BUILDFLAGS)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                                ${ORVALE_DPKG_BUILDFLAGS} --get ${name}
                        OUTPUT_VARIABLE out OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
        if(rc EQUAL 0)
            separate_arguments(flags UNIX_COMMAND "${out}")
            list(FILTER flags EXCLUDE REGEX "^(-g|-O[0-9s]?|-ffile-prefix-map=.*)$")
        endif()
    endif()
    set(${var} ${flags} PARENT_SCOPE)
endfunction()

orvale_buildflags(cppflags CPPFLAGS "-D_FORTIFY_SOURCE=2")
orvale_buildflags(cxxflags CXXFLAGS "-fstack-protector-strong;-Wformat;-Werror=format-security")
orvale_buildflags(ldflags LDFLAGS "-Wl,-z,relro;-Wl,-z,now")
add_compile_options(${cppflags} ${cxxflags})
add_link_options(${ldflags})
message(STATUS "Hardening: ${cppflags} ${cxxflags} ${ldflags}")
