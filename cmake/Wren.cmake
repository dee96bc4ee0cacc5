# Helpers shared by the project's CMake files.

# wren_com_module(<target> SOURCES ... LINKS ...)
# A COM in-process server: a shared library that exports only its COM entry points
# and the callbacks marked WREN_EXPORT.
function(wren_com_module target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${target} PRIVATE WrenPlatform ${ARG_LINKS})
endfunction()

# wren_test(<target> SOURCES ... LINKS ...)
# A GoogleTest program whose cases CTest discovers.
function(wren_test target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  if(NOT WREN_TESTS)
    return()
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${WREN_OUTPUT_DIR}
    PROPERTIES ENVIRONMENT "WREN_REGISTRY=${CMAKE_BINARY_DIR}/test-registry/${target}.reg"
    DISCOVERY_TIMEOUT 60)
endfunction()

# wren_glob(<var> <dir>): the .cpp files of one folder, tests left out.
function(wren_glob var dir)
  file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER found EXCLUDE REGEX "Test\\.cpp$")
  set(${var} ${found} PARENT_SCOPE)
endfunction()
