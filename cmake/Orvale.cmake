# One object library per source folder, from every .cpp in it (or in the folder given) but
# the models' (ORVALE_MODEL_SOURCES, in the models library).
function(orvale_folder_library name)
    set(dir ${CMAKE_CURRENT_SOURCE_DIR})
    if(ARGC GREATER 1)
        set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${ARGV1})
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.S)
    if(sources AND ORVALE_MODEL_SOURCES)
        list(REMOVE_ITEM sources ${ORVALE_MODEL_SOURCES})
    endif()
    if(sources)
        add_library(${name} OBJECT ${sources})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
        set(scope PUBLIC)
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        set(scope INTERFACE)
    endif()
    set(ORVALE_SCOPE ${scope} PARENT_SCOPE)
endfunction()

# One GoogleTest program per test folder; each test runs as its own process. The folder's
# model tests (*_model_test.cpp) form a second program, <name>_models, that links only the
# models library and GoogleTest; its name is listed in the global property
# ORVALE_MODEL_TEST_PROGRAMS for the layering checks.
function(orvale_test_folder name)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(GLOB model_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_model_test.cpp)
    if(model_sources)
        list(REMOVE_ITEM sources ${model_sources})
        add_executable(${name}_models ${model_sources})
        target_link_libraries(${name}_models PRIVATE orvale_models GTest::gtest GTest::gtest_main)
        gtest_discover_tests(${name}_models DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES LABELS unit)
        set_property(GLOBAL APPEND PROPERTY ORVALE_MODEL_TEST_PROGRAMS ${name}_models)
    endif()
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE orvale_lib orvale_test_support GTest::gtest GTest::gtest_main GTest::gmock)
    # Parameterized cases keep the names their generators give, the same in ctest and gtest.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES LABELS unit)
endfunction()

# A test that needs a tool which is not installed is registered as a failure saying so,
# so that a missing tool never passes as a skipped or absent test.
function(orvale_missing_tool_test name tool)
    add_test(NAME ${name} COMMAND sh -c "echo '${tool} is not installed (scripts/setup.sh test installs it)' >&2; exit 1")
    set_tests_properties(${name} PROPERTIES LABELS "${ARGN}")
endfunction()
