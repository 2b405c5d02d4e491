# Fails when a room includes a header it may not:
#   gdi        -> handles, gdi
#   user       -> handles, gdi, user, resources
#   controls   -> handles, gdi, user, resources, controls
#   experiment -> its own headers, files/LineWriter.h and the standard library (the app adapts
#                 it to the window)
#   sources    -> its own headers, files/LineWriter.h, the standard library and the system's
#                 (sockets, files)
#   files      -> its own headers, and of the system's only the standard library and POSIX
#   app, flight and tools -> of files/, only files/LineWriter.h
# No file below the hosts includes a host header (platform/host.h, platform/hosts/...).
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
# The system headers files/ may include: the C and C++ standard libraries' and POSIX's.
set(posix_headers "fcntl.h;signal.h;unistd.h;sys/types.h;sys/stat.h;errno.h;string.h;stdio.h;stdlib.h")

set(failures "")
foreach(room gdi user controls experiment sources files)
    file(GLOB_RECURSE files ${ROOT}/${folder_${room}}/*.h ${ROOT}/${folder_${room}}/*.cpp)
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

file(GLOB_RECURSE files ${ROOT}/files/*.h ${ROOT}/files/*.cpp)
foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^#include <")
    foreach(line ${includes})
        string(REGEX REPLACE "^#include <([^>]+)>.*" "\\1" header "${line}")
        list(FIND posix_headers "${header}" known)
        if(known EQUAL -1 AND header MATCHES "[./]")
            file(RELATIVE_PATH name ${ROOT} ${file})
            list(APPEND failures "${name} includes <${header}>, neither standard nor POSIX")
        endif()
    endforeach()
endforeach()

# Of files/, the rest of the program and the tools see only the line writer.
file(GLOB_RECURSE files ${ROOT}/app/*.cpp ${ROOT}/app/*.h ${ROOT}/flight/*.cpp ${ROOT}/flight/*.h
     ${ROOT}/tools/*.cpp ${ROOT}/tools/*.h)
foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^#include \"files/")
    foreach(line ${includes})
        if(NOT line MATCHES "^#include \"files/LineWriter.h\"")
            file(RELATIVE_PATH name ${ROOT} ${file})
            list(APPEND failures "${name}: ${line}")
        endif()
    endforeach()
endforeach()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "layering broken:\n  ${text}")
endif()
message(STATUS "the rooms include only what they may")
