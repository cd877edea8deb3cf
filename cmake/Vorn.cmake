# Shared build settings and the helpers every folder uses.

set(VORN_WARNINGS -Wall -Wextra)
set(VORN_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

# Applies the project's warnings and sanitizers to one target.
function(vorn_target_defaults target)
    target_compile_options(${target} PRIVATE ${VORN_WARNINGS})
    if(VORN_SANITIZE)
        target_compile_options(${target} PRIVATE ${VORN_SANITIZER_FLAGS})
        target_link_options(${target} PRIVATE ${VORN_SANITIZER_FLAGS})
    endif()
endfunction()

# vorn_add_library(<name> LIBS <deps...>): a library of every source in the calling
# folder (recursively), with src/ as the include root. Static unless VORN_SHARED_LIBS:
# the test build shares each library among its test programs instead of copying
# it, with its debug information, into every one of them.
function(vorn_add_library name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(VORN_SHARED_LIBS)
        add_library(${name} SHARED ${sources})
    else()
        add_library(${name} STATIC ${sources})
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    vorn_target_defaults(${name})
endfunction()

# vorn_add_test(<name> LABEL <label> SOURCES <files...> LIBS <deps...>): one Qt Test
# executable registered with CTest, run offscreen.
function(vorn_add_test name)
    cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE vorn_test_support Qt6::Test ${ARG_LIBS})
    vorn_target_defaults(${name})
    add_test(NAME ${name} COMMAND ${name})
    # Qt Test stops a function after 5 minutes; a sanitized build on a busy
    # machine can take longer, so only ctest's own limit applies. A test that
    # crashes or aborts ends at once: the sanitizer prints its stack (an abort
    # too), and Qt Test attaches no debugger to print one.
    set_tests_properties(${name} PROPERTIES
        LABELS ${ARG_LABEL}
        TIMEOUT 1800
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTEST_FUNCTION_TIMEOUT=1740000;QTEST_DISABLE_STACK_DUMP=1;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:handle_abort=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()

# Runs a test registered by vorn_add_test under each of two time zones: one
# whose clocks skipped midnights and hours (Europe/Kyiv), and UTC, as
# <name> and <name>_utc. Both carry the label "zones" as well: a run in
# another zone leaves them out, they name their own.
function(vorn_test_in_time_zones name)
    add_test(NAME ${name}_utc COMMAND ${name})
    get_test_property(${name} ENVIRONMENT environment)
    get_test_property(${name} TIMEOUT timeout)
    get_test_property(${name} LABELS labels)
    list(APPEND labels zones)
    set_tests_properties(${name} ${name}_utc PROPERTIES LABELS "${labels}")
    set_tests_properties(${name}_utc PROPERTIES TIMEOUT ${timeout}
                         ENVIRONMENT "${environment};TZ=UTC")
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "TZ=Europe/Kyiv")
endfunction()
