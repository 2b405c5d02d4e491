# Fails when a room includes a header it may not:
#   gdi        -> handles, gdi
#   user       -> handles, gdi, user, resources
#   controls   -> handles, gdi, user, resources, controls
#   experiment -> its own headers, files/LineWriter.h and the C++ standard library (the app
#                 adapts it to the window); no header of the system's (<sys/socket.h>)
#   sources    -> its own headers, files/LineWriter.h, the standard library and the system's
#                 (sockets, files)
#   files      -> its own headers, and of the system's only the standard library and POSIX
#   app, flight and tools -> of files/, only files/LineWriter.h
# No file below the hosts includes a host header (platform/host.h, platform/hosts/...).
# Every #include counts, indented or inside #if as well.
# Run as: cmake -DROOT=<source dir> -P check_layering.cmake
set(allowed_gdi "platform/handles.h;platform/gdi.h;platform/gdi/")
set(allowed_user "${allowed_gdi};platform/user.h;platform/resources.h;platform/user/")
set(allowed_controls "${allowed_user};platform/controls/")
set(allowed_experiment "experiment/;files/LineWriter.h")
set(allowed_sources "sources/;files/LineWriter.h")
set(allowed_files "files/")
set(folder_gdi platform/gdi)
set(folder_user platform/user)
set(folder_controls platform/controls)
set(folder_experiment experiment)
set(folder_sources sources)
set(folder_files files)
# The system headers a room may include beyond the C++ standard library's, which have
# neither a folder nor an extension; a room not named here may include any.
set(system_experiment "")
set(system_files "fcntl.h;signal.h;unistd.h;sys/types.h;sys/stat.h;errno.h;string.h;stdio.h;stdlib.h")

set(directive "^[ \t]*#[ \t]*include[ \t]*")
set(failures "")

# Appends to `failures` each #include of `file` whose header `check` (a macro setting `ok`
# from `quoted` and `header`) refuses.
macro(check_includes file check)
    file(RELATIVE_PATH name ${ROOT} ${file})
    file(STRINGS ${file} includes REGEX "${directive}[<\"]")
    foreach(line ${includes})
        string(REGEX REPLACE "${directive}([<\"][^>\"]+[>\"]).*" "\\1" quoted "${line}")
        string(REGEX REPLACE "^[<\"](.*)[>\"]$" "\\1" header "${quoted}")
        cmake_language(CALL ${check})
        if(NOT ok)
            list(APPEND failures "${name} includes ${quoted}")
        endif()
    endforeach()
endmacro()

macro(room_allows)
    set(ok FALSE)
    if(quoted MATCHES "^<")
        if(NOT DEFINED system_${room} OR NOT header MATCHES "[./]")
            set(ok TRUE)
        else()
            list(FIND system_${room} "${header}" known)
            if(NOT known EQUAL -1)
                set(ok TRUE)
            endif()
        endif()
    else()
        foreach(prefix ${allowed_${room}})
            string(FIND "${header}" "${prefix}" at)
            if(at EQUAL 0)
                set(ok TRUE)
            endif()
        endforeach()
    endif()
endmacro()

foreach(room gdi user controls experiment sources files)
    file(GLOB_RECURSE files ${ROOT}/${folder_${room}}/*.h ${ROOT}/${folder_${room}}/*.cpp)
    foreach(file ${files})
        check_includes(${file} room_allows)
    endforeach()
endforeach()

# Of files/, the rest of the program and the tools see only the line writer.
macro(only_the_line_writer)
    set(ok TRUE)
    if(quoted MATCHES "^\"files/" AND NOT header STREQUAL "files/LineWriter.h")
        set(ok FALSE)
    endif()
endmacro()
file(GLOB_RECURSE files ${ROOT}/app/*.cpp ${ROOT}/app/*.h ${ROOT}/flight/*.cpp ${ROOT}/flight/*.h
     ${ROOT}/tools/*.cpp ${ROOT}/tools/*.h)
foreach(file ${files})
    check_includes(${file} only_the_line_writer)
endforeach()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "layering broken:\n  ${text}")
endif()
message(STATUS "the rooms include only what they may")
