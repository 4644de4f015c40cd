# as_module(NAME DIRS dir... [DEPS module...] [LIBS target...])
#
# Makes the static library NAME from the .cpp files directly inside each of
# DIRS (plus ${NAME}_EXTRA_SOURCES, for generated files). A module without
# sources yet is an interface library, so the modules above it still link.
# Unit tests of the module are the *_test.cpp files in tests/<dir without
# its src/ prefix> for each of DIRS; tests.cmake turns them into one test
# executable per module. A module's headers may include only its own headers
# and those of DEPS (and theirs): the layering test checks the includes
# against ${NAME}_DIRS and ${NAME}_DEPS.
set(AS_MODULES "" CACHE INTERNAL "")

function(as_module NAME)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;LIBS" ${ARGN})
  set(sources "")
  set(tests "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
    string(REGEX REPLACE "^src/" "" test_dir ${dir})
    file(GLOB found_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${test_dir}/*_test.cpp)
    list(APPEND tests ${found_tests})
  endforeach()
  list(APPEND sources ${${NAME}_EXTRA_SOURCES})
  if(sources)
    add_library(${NAME} STATIC ${sources})
    target_compile_options(${NAME} PRIVATE ${AS_WARNINGS})
    target_include_directories(${NAME} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${NAME} PUBLIC ${ARG_DEPS} ${ARG_LIBS})
    if(${NAME}_EXTRA_DEPENDS)
      add_dependencies(${NAME} ${${NAME}_EXTRA_DEPENDS})
    endif()
  else()
    add_library(${NAME} INTERFACE)
    target_include_directories(${NAME} INTERFACE ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${NAME} INTERFACE ${ARG_DEPS} ${ARG_LIBS})
  endif()
  set(AS_MODULES ${AS_MODULES} ${NAME} CACHE INTERNAL "")
  set(${NAME}_DIRS ${ARG_DIRS} CACHE INTERNAL "")
  set(${NAME}_DEPS ${ARG_DEPS} CACHE INTERNAL "")
  set(${NAME}_TESTS ${tests} CACHE INTERNAL "")
endfunction()
