find_package(GTest REQUIRED)
include(GoogleTest)

# Each case of a GoogleTest program becomes a ctest test of its own, named
# <prefix>.<Suite>.<Case>, so ctest names the failing case and runs cases in
# parallel (ctest -j). The cases are listed when ctest starts, not at build
# time. The whole program also runs once with its cases in shuffled order
# (label "shuffled"), because the cases must not depend on their order.
function(as_register_tests TARGET PREFIX LABEL TIMEOUT)
  gtest_discover_tests(${TARGET} TEST_PREFIX "${PREFIX}." DISCOVERY_MODE PRE_TEST
                       PROPERTIES LABELS ${LABEL} TIMEOUT ${TIMEOUT})
  add_test(NAME ${PREFIX}.shuffled COMMAND ${TARGET} --gtest_shuffle)
  set_tests_properties(${PREFIX}.shuffled PROPERTIES LABELS "${LABEL};shuffled" TIMEOUT 900)
endfunction()

#Shared test helpers : loopback HTTPS servers, certificates, temporary
#directories, running the executable.
file(GLOB support_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
if(support_sources)
  add_library(test_support STATIC ${support_sources})
  target_compile_options(test_support PRIVATE ${AS_WARNINGS})
  target_include_directories(test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(test_support PUBLIC PkgConfig::HTTPLIB OpenSSL::SSL OpenSSL::Crypto ZLIB::ZLIB
                        nlohmann_json::nlohmann_json GTest::gtest Threads::Threads as_api)
  target_compile_definitions(test_support PUBLIC
    AS_EXECUTABLE="$<TARGET_FILE:auto-scaling>"
    AS_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
else()
  add_library(test_support INTERFACE)
  target_include_directories(test_support INTERFACE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
endif()

# One unit-test executable per module: <module>_test. The target unit_tests
# builds them all (and nothing else).
add_custom_target(unit_tests)
foreach(module IN LISTS AS_MODULES)
  if(${module}_TESTS)
    add_executable(${module}_test ${${module}_TESTS})
    target_compile_options(${module}_test PRIVATE ${AS_WARNINGS})
    target_include_directories(${module}_test PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${module}_test PRIVATE ${module} test_support GTest::gtest_main GTest::gmock)
    add_dependencies(unit_tests ${module}_test)
    as_register_tests(${module}_test ${module} unit 300)
  endif()
endforeach()

# Process-level tests run the real executable (and the sandbox, where they
# need a platform) with temporary configuration directories.
file(GLOB process_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/process/*_test.cpp)
if(process_tests)
  add_executable(process_test ${process_tests})
  target_compile_options(process_test PRIVATE ${AS_WARNINGS})
  target_include_directories(process_test PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(process_test PRIVATE test_support sdk_json GTest::gtest_main GTest::gmock)
  add_dependencies(process_test auto-scaling)
  if(TARGET as-sandbox)
    add_dependencies(process_test as-sandbox)
    target_compile_definitions(process_test PRIVATE AS_SANDBOX="$<TARGET_FILE:as-sandbox>")
  endif()
  # Preloaded into the executable by a test, to raise a signal in the middle
  # of a save. Never sanitized: it comes before the sanitizer's runtime.
  add_library(raise_at_fsync SHARED ${CMAKE_SOURCE_DIR}/tests/process/preload/raise_at_fsync.cpp)
  target_compile_options(raise_at_fsync PRIVATE ${AS_WARNINGS} -fno-sanitize=all)
  target_link_options(raise_at_fsync PRIVATE -fno-sanitize=all)
  target_link_libraries(raise_at_fsync PRIVATE ${CMAKE_DL_LIBS})
  add_dependencies(process_test raise_at_fsync)
  target_compile_definitions(process_test PRIVATE AS_RAISE_AT_FSYNC="$<TARGET_FILE:raise_at_fsync>")
  as_register_tests(process_test process process 300)
endif()

# The layering test reads the includes under src/ and sandbox/ and the table
# the build writes here: a line per module and per target of sandbox/,
# "<module|sandbox> <name>: <dir>... | <linked library>...". The links are
# read from the targets themselves, so a dependency declared anywhere in the
# build is in the table.
set(layering_table "")
foreach(module IN LISTS AS_MODULES)
  string(JOIN " " dirs ${${module}_DIRS})
  string(APPEND layering_table
         "module ${module}: ${dirs} | $<JOIN:$<TARGET_PROPERTY:${module},LINK_LIBRARIES>, >\n")
endforeach()
if(AS_SANDBOX)
  get_property(sandbox_targets DIRECTORY ${CMAKE_SOURCE_DIR}/sandbox PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS sandbox_targets)
    string(APPEND layering_table
           "sandbox ${target}: | $<JOIN:$<TARGET_PROPERTY:${target},LINK_LIBRARIES>, >\n")
  endforeach()
endif()
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/module_table.txt CONTENT "${layering_table}")
add_executable(layering_test ${CMAKE_SOURCE_DIR}/tests/layering/includes_test.cpp)
target_compile_options(layering_test PRIVATE ${AS_WARNINGS})
target_compile_definitions(layering_test PRIVATE AS_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                           AS_MODULE_TABLE="${CMAKE_BINARY_DIR}/module_table.txt")
target_link_libraries(layering_test PRIVATE GTest::gtest_main)
add_dependencies(unit_tests layering_test)
as_register_tests(layering_test layering unit 60)

# The sandbox's tests mirror sandbox/: a file per source, and the tests of
# the as-sandbox executable itself (its command lines, simulate's output).
# They link the sandbox's library and the shared test helpers, never the
# plug-in's libraries.
if(TARGET sandbox_core)
  file(GLOB_RECURSE sandbox_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/sandbox/*_test.cpp)
  add_executable(sandbox_test ${sandbox_tests})
  target_compile_options(sandbox_test PRIVATE ${AS_WARNINGS})
  target_include_directories(sandbox_test PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(sandbox_test PRIVATE sandbox_core test_support GTest::gtest_main GTest::gmock)
  add_dependencies(sandbox_test as-sandbox)
  target_compile_definitions(sandbox_test PRIVATE AS_SANDBOX="$<TARGET_FILE:as-sandbox>")
  add_dependencies(unit_tests sandbox_test)
  as_register_tests(sandbox_test sandbox unit 300)
endif()
