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
  wren_precompile(${target} product)
endfunction()

# wren_object_library(<target> SOURCES ... [LINKS ...])
# Sources built once as an object library with hidden symbols, linked by a COM module and by
# the tests alike. LINKS are public: what the library's headers need.
function(wren_object_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${target} OBJECT ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${target} PUBLIC ${ARG_LINKS})
  wren_precompile(${target} product)
endfunction()

# wren_test(<target> SOURCES ... LINKS ... [OWN_PROCESS Suite.Case ...])
# A GoogleTest program. CTest runs it once per suite (see WrenTestSuites.cmake); the cases named
# in OWN_PROCESS (those that fork or share state across processes) run alone.
function(wren_test target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;OWN_PROCESS" ${ARGN})
  if(NOT WREN_TESTS)
    return()
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Tests read the device data as the build puts it together (WREN_DATA_OUTPUT_DIR).
  add_dependencies(${target} WrenData)
  wren_precompile(${target} test)

  # Suites whose sources start threads get the label "threaded" (scripts/test-tsan.sh).
  set(threaded "")
  foreach(source ${ARG_SOURCES})
    file(READ ${source} text)
    if(text MATCHES "std::thread|std::jthread|TestThread|PumpingThread|CreateThread|CThread")
      string(REGEX MATCHALL "\nTEST(_F|_P)?\\([ \n]*[A-Za-z0-9_]+" tests "${text}")
      foreach(test ${tests})
        string(REGEX REPLACE ".*\\([ \n]*" "" suite "${test}")
        list(APPEND threaded ${suite})
      endforeach()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES threaded)
  list(JOIN threaded "|" threaded)
  if(threaded)
    set(threaded "^(${threaded})$")
  endif()

  list(JOIN ARG_OWN_PROCESS ":" own_process)
  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
      -DPROGRAM=${target}
      -DEXECUTABLE=$<TARGET_FILE:${target}>
      -DWORKING_DIRECTORY=${WREN_OUTPUT_DIR}
      -DENVIRONMENT=WREN_REGISTRY=${CMAKE_BINARY_DIR}/test-registry/${target}.reg
      -DOWN_PROCESS=${own_process}
      -DTHREADED=${threaded}
      -DOUTPUT=${ctest_file}
      -P ${PROJECT_SOURCE_DIR}/cmake/WrenTestSuites.cmake
    BYPRODUCTS ${ctest_file}
    VERBATIM)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake
    "if(EXISTS \"${ctest_file}\")\n  include(\"${ctest_file}\")\nelse()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
endfunction()

# wren_frame_run_test(<target> SOURCES ... [DEFINITIONS ...])
# A test program that runs the reference frame as a program of its own (testsupport/
# FrameRunFixture.h): built after the frame and the DTM's libraries, it knows the frame
# (WREN_FRAME) and the golden folder beside the calling CMake file (WREN_GOLDEN_DIR).
function(wren_frame_run_test target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEFINITIONS" ${ARGN})
  wren_test(${target} SOURCES ${ARG_SOURCES} LINKS WrenTestSupport)
  if(TARGET ${target})
    add_dependencies(${target} wren-frame DTMWrenRev1 DTMControlsWrenR1 GenericDtmWrenR1 HartXMLWrenR1)
    target_compile_definitions(${target} PRIVATE WREN_FRAME="$<TARGET_FILE:wren-frame>"
      WREN_GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/golden" ${ARG_DEFINITIONS})
  endif()
endfunction()

# wren_glob(<var> <dir>): the .cpp files of one folder, tests left out.
function(wren_glob var dir)
  file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER found EXCLUDE REGEX "Test\\.cpp$")
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# Precompiled headers. Three hosts build them once, each for the sources of one kind: the
# platform's own (the standard library and the COM base types), the libraries above the platform
# (with the platform's common headers) and the tests (with GoogleTest). A precompiled header
# only speeds up a build: every source still includes what it uses.
set(WREN_PCH_STANDARD <algorithm> <atomic> <cstdint> <cstring> <functional> <map> <memory> <mutex>
    <optional> <set> <string> <string_view> <utility> <vector>)
set(WREN_PCH_platform ${WREN_PCH_STANDARD} <platform/com/HResult.h> <platform/com/WinTypes.h>)
set(WREN_PCH_product ${WREN_PCH_STANDARD}
    <platform/com/ComObject.h> <platform/com/ComPtr.h> <platform/automation/ComBstr.h>
    <platform/automation/ComSupport.h> <platform/automation/ComVariant.h> <platform/automation/SafeArray.h>
    <platform/xml/XmlDom.h>)
set(WREN_PCH_test ${WREN_PCH_product} <gtest/gtest.h> <gmock/gmock.h>)

# wren_precompile(<target> platform|product|test)
function(wren_precompile target kind)
  if(NOT WREN_PCH)
    return()
  endif()
  # The host is compiled with its users' symbol visibility: clang refuses a precompiled header
  # built with another one.
  get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
  get_target_property(inlinesHidden ${target} VISIBILITY_INLINES_HIDDEN)
  set(host WrenPch_${kind})
  if(visibility)
    set(host ${host}_${visibility})
  endif()
  if(NOT TARGET ${host})
    add_library(${host} OBJECT ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    set_target_properties(${host} PROPERTIES UNITY_BUILD OFF)
    if(visibility)
      set_target_properties(${host} PROPERTIES CXX_VISIBILITY_PRESET ${visibility} VISIBILITY_INLINES_HIDDEN ${inlinesHidden})
    endif()
    target_include_directories(${host} PRIVATE ${PROJECT_SOURCE_DIR})
    if(kind STREQUAL "test")
      target_link_libraries(${host} PRIVATE GTest::gtest GTest::gmock)
    endif()
    target_precompile_headers(${host} PRIVATE ${WREN_PCH_${kind}})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${host})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    # Built like the host's objects (position-independent rather than PIE), so that its
    # precompiled header fits.
    target_compile_options(${target} PRIVATE -fPIC)
  endif()
endfunction()
