# Shared build settings: warnings as errors, optional sanitizers, and a helper that
# turns one source folder into one static library.

set(ZELVANE_WARNINGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wconversion -Werror)
# g++ 12 reports false -Wrestrict overlaps inside std::string at -O2; keep them visible
# without failing an optimised build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND ZELVANE_WARNINGS -Wno-error=restrict)
endif()

# A compiler cache, where the machine has one, makes rebuilds of other checkouts cheap.
find_program(ZELVANE_CCACHE ccache)
if(ZELVANE_CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} ${ZELVANE_CCACHE})
endif()

# A fuzz build instruments everything for the fuzzer and the sanitizers; warnings stay
# visible but do not stop it, since it is the other compiler.
if(ZELVANE_FUZZ)
    list(REMOVE_ITEM ZELVANE_WARNINGS -Werror)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -g
                        -fsanitize-coverage-ignorelist=${PROJECT_SOURCE_DIR}/fuzz/coverage_ignore.txt)
    add_link_options(-fsanitize=address,undefined)
endif()

if(ZELVANE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# zelvane_library(<target> <folder> [EXCLUDE <regex>] [DEPS <targets>...])
# Every .cpp below <folder> belongs to the library, but those whose path matches EXCLUDE (a
# program's entry point); the folder's parent is the include root, so code includes
# "foundation/text/tstring.h" and the like. A folder with no sources yet makes no library.
function(zelvane_library target folder)
    cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${folder}/*.h)
    if(ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
        list(FILTER headers EXCLUDE REGEX "${ARG_EXCLUDE}")
    endif()
    if(NOT sources)
        return()
    endif()
    add_library(${target} STATIC ${sources} ${headers})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${target} PRIVATE ${ZELVANE_WARNINGS})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# zelvane_test(<target> <folder> [DEPS <targets>...])
# One GoogleTest program per folder under tests/; the data folder is passed in. Its entry
# point (tests/support/state) resets the process-wide state around every test; each layer's
# reset comes with the DEPS (zelvane_reset_<layer>).
function(zelvane_test target folder)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${target} ${sources})
    target_compile_options(${target} PRIVATE ${ZELVANE_WARNINGS})
    target_compile_definitions(${target} PRIVATE ZELVANE_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} zelvane_test_main GTest::gtest GTest::gmock)
    # Labelled "unit": scripts/test runs these programs whole and shuffled, and ctest the rest.
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS unit)
endfunction()
