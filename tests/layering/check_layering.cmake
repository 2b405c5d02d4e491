# Fails when a room includes a header it may not:
#   gdi        -> handles, gdi
#   user       -> handles, gdi, user, resources
#   controls   -> handles, gdi, user, resources, controls
#   experiment -> its own headers, files/ and the C++ standard library (the app adapts it to
#                 the window); no header of the system's (<sys/socket.h>, <unistd.h>)
#   sources    -> its own headers, files/, the standard library and the system's (sockets, files)
# No file below the hosts includes a host header (platform/host.h, platform/hosts/...).
# Every #include counts, indented or inside #if as well.
# Run as: cmake -DROOT=<source dir> -P check_layering.cmake
set(allowed_gdi "platform/handles.h;platform/gdi.h;platform/gdi/")
set(allowed_user "${allowed_gdi};platform/user.h;platform/resources.h;platform/user/")
set(allowed_controls "${allowed_user};platform/controls/")
set(allowed_experiment "experiment/;files/")
set(allowed_sources "sources/;files/")
set(folder_gdi platform/gdi)
set(folder_user platform/user)
set(folder_controls platform/controls)
set(folder_experiment experiment)
set(folder_sources sources)
set(standard_library_only_experiment TRUE)

set(directive "^[ \t]*#[ \t]*include[ \t]*")
set(failures "")
foreach(room gdi user controls experiment sources)
    file(GLOB_RECURSE files ${ROOT}/${folder_${room}}/*.h ${ROOT}/${folder_${room}}/*.cpp)
    foreach(file ${files})
        file(RELATIVE_PATH name ${ROOT} ${file})
        file(STRINGS ${file} includes REGEX "${directive}[<\"]")
        foreach(line ${includes})
            string(REGEX REPLACE "${directive}([<\"][^>\"]+[>\"]).*" "\\1" quoted "${line}")
            string(REGEX REPLACE "^[<\"](.*)[>\"]$" "\\1" header "${quoted}")
            set(ok FALSE)
            if(quoted MATCHES "^<")
                # The C++ standard library's headers have neither a folder nor an extension.
                if(NOT standard_library_only_${room} OR NOT header MATCHES "[./]")
                    set(ok TRUE)
                endif()
            else()
                foreach(prefix ${allowed_${room}})
                    string(FIND "${header}" "${prefix}" at)
                    if(at EQUAL 0)
                        set(ok TRUE)
                    endif()
                endforeach()
            endif()
            if(NOT ok)
                list(APPEND failures "${name} includes ${quoted}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "layering broken:\n  ${text}")
endif()
message(STATUS "the rooms include only what they may")
