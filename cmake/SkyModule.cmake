# sky_module(<target> [STATIC] [RECURSE] [DEPS <targets>...])
# One object library per source folder (a static one with STATIC): every *.cpp in the calling folder is
# part of it (with RECURSE, in its subfolders too), so adding a source file or a subfolder needs no
# change here.  Files named main.cpp are left out: programs add them themselves.
function(sky_module target)
    cmake_parse_arguments(M "STATIC;RECURSE" "" "DEPS" ${ARGN})
    if(M_RECURSE)
        file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    else()
        file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    endif()
    list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
    if(NOT srcs)
        set(stub ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
        if(NOT EXISTS ${stub})
            file(WRITE ${stub} "// folder has no sources yet\n")
        endif()
        set(srcs ${stub})
    endif()
    if(M_STATIC)
        add_library(${target} STATIC ${srcs})
    else()
        add_library(${target} OBJECT ${srcs})
    endif()
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    if(M_DEPS)
        target_link_libraries(${target} PUBLIC ${M_DEPS})
    endif()
    set_property(TARGET ${target} PROPERTY SKY_DEPS ${M_DEPS})
endfunction()

# sky_check_includes(<target> <folder> <own module folder> <modules>...)
# Fails the build of <target> when a source under <folder> includes a header of a bridge module
# (bridge_<name>, from bridge/<name>/) other than its own and those named.
function(sky_check_includes target folder own)
    set(allowed "")
    foreach(m ${ARGN})
        if(m MATCHES "^bridge_(.+)$")
            list(APPEND allowed ${CMAKE_MATCH_1})
        endif()
    endforeach()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${folder}/*.h ${folder}/*.cpp)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_includes.stamp)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} -DOWN=${own} "-DALLOWED=${allowed}"
                -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
        DEPENDS ${srcs} ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
        COMMENT "Checking that ${folder} includes only down the layers" VERBATIM)
    add_custom_target(${target}_includes DEPENDS ${stamp})
    add_dependencies(${target} ${target}_includes)
endfunction()

# sky_layer_check(<module>)
# Links every object of the module into a program with only the modules it names, so a call
# into a module it does not name (a layer above it) fails the build; an include of such a
# module's header fails it too.  Built with everything.
function(sky_layer_check module)
    set(main ${CMAKE_BINARY_DIR}/sky_layer_check_main.cpp)
    if(NOT EXISTS ${main})
        file(WRITE ${main} "// Links a module whole with only what it names.\nint main() { return 0; }\n")
    endif()
    add_executable(${module}_links_alone ${main})
    target_link_libraries(${module}_links_alone PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${module}>")
    set_target_properties(${module}_links_alone PROPERTIES AUTOMOC OFF)
    get_target_property(deps ${module} SKY_DEPS)
    get_filename_component(own ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    sky_check_includes(${module}_links_alone ${CMAKE_CURRENT_SOURCE_DIR} ${own} ${deps})
endfunction()

# sky_test(<name> [RECURSE] [SHARDS <n>] LIBS <targets>...)
# One GoogleTest program per test folder, from every *.cpp in it (with RECURSE, in its subfolders
# too).  Each of its tests runs in a process of its own, and the program runs once more as a
# developer or an IDE runs it (sky_shuffled_runs), in <n> shards (default 1).
function(sky_test name)
    cmake_parse_arguments(T "RECURSE" "SHARDS" "LIBS" ${ARGN})
    if(T_RECURSE)
        file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    else()
        file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    endif()
    if(NOT srcs)
        return()
    endif()
    add_executable(${name} ${srcs})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    # A test folder of a bridge module includes that module and what the program links.
    if(CMAKE_CURRENT_SOURCE_DIR MATCHES "/tests/bridge/([^/]+)$")
        set(named ${T_LIBS})
        foreach(lib ${T_LIBS})
            if(TARGET ${lib})
                get_target_property(deps ${lib} SKY_DEPS)
                if(deps)
                    list(APPEND named ${deps})
                endif()
            endif()
        endforeach()
        sky_check_includes(${name} ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_MATCH_1} ${named})
    endif()
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
    sky_test_environment(DISCOVERED_BY ${name})
    if(NOT T_SHARDS)
        set(T_SHARDS 1)
    endif()
    sky_shuffled_runs(${name} ${T_SHARDS})
endfunction()

# sky_shuffled_runs(<test program> <shards>)
# The program run directly, with many of its tests in one process, in a new order each time, so
# that state one test leaves behind for another shows: tests
# Shuffled.<program>.<i> of GoogleTest's shards 0 .. <shards> - 1, which ctest runs side by side.
# The seed of a failing order is in the test's output (--gtest_random_seed repeats it).  Being
# the longest tests, they are started first, beside the short ones.
function(sky_shuffled_runs name shards)
    math(EXPR last "${shards} - 1")
    foreach(i RANGE ${last})
        set(test Shuffled.${name}.${i})
        add_test(NAME ${test} COMMAND ${name} --gtest_shuffle
                 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        set_tests_properties(${test} PROPERTIES TIMEOUT 900 COST 1000
                             ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}")
        sky_test_environment(TESTS ${test})
    endforeach()
endfunction()

# sky_test_environment(TESTS <test>... | DISCOVERED_BY <test program>)
# Gives tests the environment SKY_TEST_ENVIRONMENT holds and the fixtures SKY_TEST_FIXTURES
# names (tests/CMakeLists.txt), so that a plain `ctest` in the tree runs them as the test
# scripts do.  Tests named here get both appended to their own.  The tests a program's
# GoogleTest discovery adds exist only once CTest reads them, and that discovery passes a list
# property on as its first item alone, so theirs are set by a file CTest reads after them:
# SKY_TEST_ENVIRONMENT is then their whole environment.
function(sky_test_environment)
    cmake_parse_arguments(E "" "DISCOVERED_BY" "TESTS" ${ARGN})
    if(E_TESTS)
        set_property(TEST ${E_TESTS} APPEND PROPERTY ENVIRONMENT ${SKY_TEST_ENVIRONMENT})
        set_property(TEST ${E_TESTS} APPEND PROPERTY FIXTURES_REQUIRED ${SKY_TEST_FIXTURES})
    endif()
    if(E_DISCOVERED_BY)
        set(file ${CMAKE_CURRENT_BINARY_DIR}/${E_DISCOVERED_BY}_environment.cmake)
        file(CONFIGURE OUTPUT ${file} @ONLY CONTENT [==[
if(@E_DISCOVERED_BY@_TESTS)
    set_tests_properties(${@E_DISCOVERED_BY@_TESTS} PROPERTIES
        ENVIRONMENT [=[@SKY_TEST_ENVIRONMENT@]=] FIXTURES_REQUIRED [=[@SKY_TEST_FIXTURES@]=])
endif()
]==])
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
    endif()
endfunction()
