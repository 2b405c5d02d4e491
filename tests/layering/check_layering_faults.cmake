# The layering check run on a small tree of its own: it must name each fault there (an
# indented include, one inside #if, a system header in the experiment or the files room, a
# header of files/ other than the line writer in the app) and nothing else.
# Run as: cmake -DCHECK=<check_layering.cmake> -DFIXTURE=<tree> -P check_layering_faults.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -P ${CHECK} RESULT_VARIABLE status ERROR_VARIABLE said)
set(expected
    "app/Recording.cpp includes \"files/Buffer.h\""
    "experiment/Log.cpp includes <sys/socket.h>"
    "experiment/Plan.cpp includes \"flight/FlightState.h\""
    "files/LineWriter.cpp includes <sys/socket.h>"
    "platform/gdi/raster.cpp includes \"platform/host.h\"")
string(REGEX MATCHALL "[^\n ]+ includes [^\n]+" found "${said}")
list(SORT found)
if(status EQUAL 0 OR NOT found STREQUAL expected)
    list(JOIN expected "\n  " want)
    message(FATAL_ERROR "the layering check said (exit ${status}):\n${said}\nexpected exactly:\n  ${want}")
endif()
message(STATUS "the layering check names every fault of the fixture")
