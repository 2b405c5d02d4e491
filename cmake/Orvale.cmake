# One object library per source folder, from every .cpp in it (or in the folder given).
function(orvale_folder_library name)
    set(dir ${CMAKE_CURRENT_SOURCE_DIR})
    if(ARGC GREATER 1)
        set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${ARGV1})
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.S)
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

# One GoogleTest program per test folder; each test runs as its own process.
function(orvale_test_folder name)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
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
