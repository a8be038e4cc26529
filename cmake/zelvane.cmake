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
# Neither ninja nor ccache sees the coverage ignore list as an input of the objects it shapes,
# so its digest goes on every command line: a changed list rebuilds them all.
if(ZELVANE_FUZZ)
    list(REMOVE_ITEM ZELVANE_WARNINGS -Werror)
    set(coverage_ignore ${PROJECT_SOURCE_DIR}/fuzz/coverage_ignore.txt)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${coverage_ignore})
    file(SHA1 ${coverage_ignore} coverage_ignore_digest)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -g
                        -fsanitize-coverage-ignorelist=${coverage_ignore}
                        -DZELVANE_COVERAGE_IGNORE=${coverage_ignore_digest})
    add_link_options(-fsanitize=address,undefined)
endif()

if(ZELVANE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# zelvane_library(<target> <folder> [SYSTEM] [EXCLUDE <regex>] [DEPS <targets>...]
#                  [PRIVATE_DEPS <targets>...])
# Every .cpp below <folder> belongs to the library, but those whose path matches EXCLUDE (a
# program's entry point); the folder's parent is the include root, so code includes
# "foundation/text/tstring.h" and the like. A folder with no sources yet makes no library.
# DEPS are what the library's headers show to its users; PRIVATE_DEPS only its own sources
# see. SYSTEM: the library may include the operating system's own headers (the platform
# layer); scripts/check-layers refuses them elsewhere.
function(zelvane_library target folder)
    cmake_parse_arguments(ARG "SYSTEM" "EXCLUDE" "DEPS;PRIVATE_DEPS" ${ARGN})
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
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    if(ARG_SYSTEM)
        set_target_properties(${target} PROPERTIES ZELVANE_SYSTEM ON)
    endif()
endfunction()

# Marks every target made so far in the calling folder as one that may include the
# operating system's headers (tests and build tools set up their fixtures by hand).
function(zelvane_system_targets)
    get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
        set_target_properties(${t} PROPERTIES ZELVANE_SYSTEM ON)
    endforeach()
endfunction()

# Writes <build>/zelvane-layers.txt for scripts/check-layers: one line per target of ours,
# with its sources and what it links, so the check follows the build's own dependencies.
# Fields, tab-separated: name, type, system (0/1), sources, LINK_LIBRARIES,
# INTERFACE_LINK_LIBRARIES; lists separated by '|'.
function(zelvane_collect_targets dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        zelvane_collect_targets(${sub} more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(zelvane_write_layer_graph)
    zelvane_collect_targets(${PROJECT_SOURCE_DIR} targets)
    set(text "")
    foreach(t IN LISTS targets)
        get_target_property(type ${t} TYPE)
        if(type STREQUAL "UTILITY")
            continue()
        endif()
        get_target_property(sources ${t} SOURCES)
        if(NOT sources)
            set(sources "")
        endif()
        get_target_property(source_dir ${t} SOURCE_DIR)
        set(files "")
        foreach(s IN LISTS sources)
            if(NOT IS_ABSOLUTE "${s}")
                set(s "${source_dir}/${s}")
            endif()
            file(RELATIVE_PATH r ${PROJECT_SOURCE_DIR} "${s}")
            if(NOT r MATCHES "^\\.\\.")
                list(APPEND files "${r}")
            endif()
        endforeach()
        set(links "")
        set(interface "")
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(links ${t} LINK_LIBRARIES)
        endif()
        get_target_property(interface ${t} INTERFACE_LINK_LIBRARIES)
        foreach(v links interface)
            if(NOT ${v})
                set(${v} "")
            endif()
        endforeach()
        get_target_property(system ${t} ZELVANE_SYSTEM)
        if(system)
            set(system 1)
        else()
            set(system 0)
        endif()
        string(REPLACE ";" "|" files "${files}")
        string(REPLACE ";" "|" links "${links}")
        string(REPLACE ";" "|" interface "${interface}")
        string(APPEND text "${t}\t${type}\t${system}\t${files}\t${links}\t${interface}\n")
    endforeach()
    file(WRITE ${CMAKE_BINARY_DIR}/zelvane-layers.txt.tmp "${text}")
    file(COPY_FILE ${CMAKE_BINARY_DIR}/zelvane-layers.txt.tmp ${CMAKE_BINARY_DIR}/zelvane-layers.txt ONLY_IF_DIFFERENT)
    file(REMOVE ${CMAKE_BINARY_DIR}/zelvane-layers.txt.tmp)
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
    # Listing a program's tests takes a busy machine far longer than ctest's five seconds, and
    # a listing cut short stops ctest before any run.
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS unit)
endfunction()
