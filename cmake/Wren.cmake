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

# What a test uses to start the DTM or a thread of the product: the business object (the device
# DTM classes and its COM class), its worker and the transfer handlers, the frame's sessions,
# commands and method host, and runs of the frame program.
set(WREN_DTM_STARTERS "CDeviceDtmBase|CHartDeviceDtmBase|CWrenRev1DeviceDtm|CLSID_DtmBO|TransactionManager|"
  "HandlerThread|CreateNewThread|frame/(Session|FrameCommands|OpenCommand|host/MethodHost)\\.h|"
  "FrameRunFixture|FrameProgram")
string(JOIN "" WREN_DTM_STARTERS ${WREN_DTM_STARTERS})
# The starters are names the product and the test support must keep: a renamed one would leave
# the suites that use it out of the ThreadSanitizer run without a word.
foreach(starter CoreLib/DtmLib/bo/DeviceDtmBase.h hartlib/HartDeviceDtmBase.h device/WrenRev1DeviceDtm.h
    CoreLib/DtmLib/worker/TransactionManager.h CoreLib/DtmLib/updown/HandlerThread.h
    frame/Session.h frame/FrameCommands.h frame/OpenCommand.h
    frame/host/MethodHost.h testsupport/FrameRunFixture.h testsupport/FrameProgram.h)
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${starter})
    message(FATAL_ERROR "${starter} is gone: update WREN_DTM_STARTERS (cmake/Wren.cmake)")
  endif()
endforeach()

# Test headers by file name, for includes found through a test's own include folders.
file(GLOB_RECURSE WREN_TEST_HEADERS ${PROJECT_SOURCE_DIR}/*/tests/*.h ${PROJECT_SOURCE_DIR}/*/*/tests/*.h
  ${PROJECT_SOURCE_DIR}/*/*/*/tests/*.h ${PROJECT_SOURCE_DIR}/testsupport/*.h ${PROJECT_SOURCE_DIR}/fuzz/*.h)
list(FILTER WREN_TEST_HEADERS EXCLUDE REGEX "/build[^/]*/")

# wren_starts_dtm(<var> <source>): whether a test source uses one of WREN_DTM_STARTERS, itself
# or through the test headers it includes (those under tests/, testsupport/ and fuzz/) and the
# sources beside them.
function(wren_starts_dtm var source)
  get_filename_component(source ${source} ABSOLUTE)
  set(key WREN_STARTS_DTM_${source})
  get_property(known GLOBAL PROPERTY ${key} SET)
  if(NOT known)
    # Set before the includes are followed, so that an include cycle ends.
    set_property(GLOBAL PROPERTY ${key} FALSE)
    file(READ ${source} text)
    set(starts FALSE)
    if(text MATCHES "${WREN_DTM_STARTERS}")
      set(starts TRUE)
    else()
      get_filename_component(folder ${source} DIRECTORY)
      string(REGEX MATCHALL "#include \"[^\"]+\"" includes "${text}")
      list(TRANSFORM includes REPLACE "#include \"([^\"]+)\"" "\\1")
      set(headers "")
      foreach(include ${includes})
        set(found "")
        foreach(base ${folder} ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/CoreLib)
          if(EXISTS ${base}/${include})
            get_filename_component(found ${base}/${include} ABSOLUTE)
            break()
          endif()
        endforeach()
        if(NOT found)
          get_filename_component(name ${include} NAME)
          set(found ${WREN_TEST_HEADERS})
          list(FILTER found INCLUDE REGEX "/${name}$")
          if(found)
            list(GET found 0 found)
          endif()
        endif()
        if(found MATCHES "/(tests|testsupport|fuzz)/")
          list(APPEND headers ${found})
          string(REGEX REPLACE "\\.h$" ".cpp" implementation ${found})
          if(EXISTS ${implementation})
            list(APPEND headers ${implementation})
          endif()
        endif()
      endforeach()
      foreach(header ${headers})
        wren_starts_dtm(included ${header})
        if(included)
          set(starts TRUE)
          break()
        endif()
      endforeach()
    endif()
    set_property(GLOBAL PROPERTY ${key} ${starts})
  endif()
  get_property(starts GLOBAL PROPERTY ${key})
  set(${var} ${starts} PARENT_SCOPE)
endfunction()

# The tests that run the DTM against the simulated device let its clock run this many times as fast
# as real time (WREN_CLOCK_SPEED, platform/threading/Clock.h): the device's pauses, the DTM's retry
# pauses and limits and the frame's quiet spans shrink alike; the guards against a hang stay in
# real time. 1: those tests wait in real time.
set(WREN_TEST_CLOCK_SPEED 5 CACHE STRING "Clock speed of the tests that run the DTM against the simulated device")

# wren_fast_clock(<test> ...): the CTest tests run with WREN_TEST_CLOCK_SPEED.
function(wren_fast_clock)
  if(WREN_TEST_CLOCK_SPEED GREATER 1)
    set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT WREN_CLOCK_SPEED=${WREN_TEST_CLOCK_SPEED})
  endif()
endfunction()

# wren_test(<target> SOURCES ... LINKS ... [OWN_PROCESS Suite.Case ...] [FAST_CLOCK] [EACH_CASE])
# A GoogleTest program. CTest runs it once per suite (see WrenTestSuites.cmake); the cases named
# in OWN_PROCESS (those that fork or share state across processes) run alone. FAST_CLOCK: its
# tests run with WREN_TEST_CLOCK_SPEED. EACH_CASE: every case is a CTest test of its own (cases
# that each wait minutes for the simulated device run side by side, not one after the other).
function(wren_test target)
  cmake_parse_arguments(ARG "FAST_CLOCK;EACH_CASE" "" "SOURCES;LINKS;OWN_PROCESS" ${ARGN})
  if(NOT WREN_TESTS)
    return()
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Tests read the device data as the build puts it together (WREN_DATA_OUTPUT_DIR).
  add_dependencies(${target} WrenData)
  wren_precompile(${target} test)

  # Suites whose sources start threads get the label "threaded", those that start the DTM or a
  # thread of the product (wren_starts_dtm) the label "dtm"; scripts/test-tsan.sh runs both.
  set(threaded "")
  set(dtm "")
  foreach(source ${ARG_SOURCES})
    file(READ ${source} text)
    string(REGEX MATCHALL "\nTEST(_F|_P)?\\([ \n]*[A-Za-z0-9_]+" tests "${text}")
    list(TRANSFORM tests REPLACE ".*\\([ \n]*" "")
    if(text MATCHES "std::thread|std::jthread|TestThread|PumpingThread|CreateThread|CThread")
      list(APPEND threaded ${tests})
    endif()
    wren_starts_dtm(starts ${source})
    if(starts)
      list(APPEND dtm ${tests})
    endif()
  endforeach()
  foreach(label threaded dtm)
    list(REMOVE_DUPLICATES ${label})
    list(JOIN ${label} "|" ${label})
    if(${label})
      set(${label} "^([A-Za-z0-9_]+/)?(${${label}})$")
    endif()
  endforeach()

  list(JOIN ARG_OWN_PROCESS ":" own_process)
  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
      -DPROGRAM=${target}
      -DEXECUTABLE=$<TARGET_FILE:${target}>
      -DWORKING_DIRECTORY=${WREN_OUTPUT_DIR}
      -DENVIRONMENT=WREN_REGISTRY=${CMAKE_BINARY_DIR}/test-registry/${target}.reg
      -DCLOCK_SPEED=$<IF:$<BOOL:${ARG_FAST_CLOCK}>,${WREN_TEST_CLOCK_SPEED},1>
      -DOWN_PROCESS=${own_process}
      -DEACH_CASE=${ARG_EACH_CASE}
      -DTHREADED=${threaded}
      -DDTM=${dtm}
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
# FrameRunFixture.h), on the fast clock, each case a CTest test of its own: built after the frame and the DTM's libraries, it knows the frame
# (WREN_FRAME) and the golden folder beside the calling CMake file (WREN_GOLDEN_DIR).
function(wren_frame_run_test target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEFINITIONS" ${ARGN})
  wren_test(${target} SOURCES ${ARG_SOURCES} LINKS WrenTestSupport FAST_CLOCK EACH_CASE)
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
