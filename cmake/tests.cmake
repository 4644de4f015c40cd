find_package(GTest REQUIRED)

#Shared test helpers : loopback HTTPS servers, certificates, temporary
#directories, running the executable.
file(GLOB support_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
if(support_sources)
  add_library(test_support STATIC ${support_sources})
  target_compile_options(test_support PRIVATE ${AS_WARNINGS})
  target_include_directories(test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(test_support PUBLIC PkgConfig::HTTPLIB OpenSSL::SSL OpenSSL::Crypto ZLIB::ZLIB
                        nlohmann_json::nlohmann_json GTest::gtest Threads::Threads)
  target_compile_definitions(test_support PUBLIC
    AS_EXECUTABLE="$<TARGET_FILE:auto-scaling>"
    AS_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
else()
  add_library(test_support INTERFACE)
  target_include_directories(test_support INTERFACE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
endif()

# One unit-test executable per module: <module>_test, run by ctest with the
# cases in shuffled order. The target unit_tests builds them all (and
# nothing else), for the sanitizer run.
add_custom_target(unit_tests)
foreach(module IN LISTS AS_MODULES)
  if(${module}_TESTS)
    add_executable(${module}_test ${${module}_TESTS})
    target_compile_options(${module}_test PRIVATE ${AS_WARNINGS})
    target_include_directories(${module}_test PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${module}_test PRIVATE ${module} test_support GTest::gtest_main GTest::gmock)
    add_dependencies(unit_tests ${module}_test)
    add_test(NAME ${module} COMMAND ${module}_test --gtest_shuffle)
    set_tests_properties(${module} PROPERTIES LABELS unit TIMEOUT 300)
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
  add_test(NAME process COMMAND process_test --gtest_shuffle)
  set_tests_properties(process PROPERTIES LABELS process TIMEOUT 900)
endif()

if(TARGET sandbox_test)
  add_dependencies(unit_tests sandbox_test)
endif()
