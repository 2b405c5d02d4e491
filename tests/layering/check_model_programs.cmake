# Fails when a model test program needs a shared library beyond the C and C++ runtimes (and
# the sanitizer runtimes of that build): the models link nothing but the standard library.
# Run as: cmake -DREADELF=<readelf> -DPROGRAMS=<program;...> -P check_model_programs.cmake
set(allowed "^(libstdc\\+\\+|libm|libgcc_s|libc|libpthread|libdl|librt|libasan|libubsan|ld-linux-[a-z0-9_-]+)\\.so(\\.[0-9]+)*$")

set(failures "")
foreach(program ${PROGRAMS})
    execute_process(COMMAND ${READELF} -d ${program} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "readelf could not read ${program}")
    endif()
    string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" entries "${dynamic}")
    if(NOT entries)
        message(FATAL_ERROR "${program} lists no shared libraries: not a dynamically linked program?")
    endif()
    foreach(entry ${entries})
        string(REGEX REPLACE ".*\\[([^]]+)\\]" "\\1" library "${entry}")
        if(NOT library MATCHES "${allowed}")
            get_filename_component(name ${program} NAME)
            list(APPEND failures "${name} needs ${library}")
        endif()
    endforeach()
endforeach()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "a model test program links more than the standard library:\n  ${text}")
endif()
message(STATUS "the model test programs need only the standard runtimes")
