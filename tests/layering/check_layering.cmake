# Fails when a platform room includes a header of a room above it:
#   gdi      -> handles, gdi
#   user     -> handles, gdi, user, resources
#   controls -> handles, gdi, user, resources, controls
# No file below the hosts includes a host header (platform/host.h, platform/hosts/...).
# Run as: cmake -DROOT=<source dir> -P check_layering.cmake
set(allowed_gdi "platform/handles.h;platform/gdi.h;platform/gdi/")
set(allowed_user "${allowed_gdi};platform/user.h;platform/resources.h;platform/user/")
set(allowed_controls "${allowed_user};platform/controls/")

set(failures "")
foreach(room gdi user controls)
    file(GLOB_RECURSE files ${ROOT}/platform/${room}/*)
    foreach(file ${files})
        file(STRINGS ${file} includes REGEX "^#include \"")
        foreach(line ${includes})
            string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
            set(ok FALSE)
            foreach(prefix ${allowed_${room}})
                string(FIND "${header}" "${prefix}" at)
                if(at EQUAL 0)
                    set(ok TRUE)
                endif()
            endforeach()
            if(NOT ok)
                file(RELATIVE_PATH name ${ROOT} ${file})
                list(APPEND failures "${name} includes ${header}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "layering broken:\n  ${text}")
endif()
message(STATUS "platform layering holds")
