# Run after a test program is built (cmake -P): lists its GoogleTest suites and writes one CTest
# test per suite, named <program>.<suite>, running that suite in one process. Start-up (the
# sanitizers' above all) is paid once per suite instead of once per case; the output of a failed
# suite names its failed cases ("[  FAILED  ] Suite.Case"), and scripts/test.sh lists them.
#
# With EACH_CASE true, every case is a test of its own, <program>.<Suite.Case>.
#
# Cases named in OWN_PROCESS (Suite.Case, ';'-separated) keep a process of their own, as
# <program>.<Suite.Case>, and are left out of their suite's run. Suites matching THREADED (a
# regular expression) get the label "threaded", those matching DTM the label "dtm"; scripts/
# test-tsan.sh runs both.
#
# Input: PROGRAM (name), EXECUTABLE, WORKING_DIRECTORY, ENVIRONMENT (a registry file "....reg",
# made one per test here), CLOCK_SPEED (WREN_CLOCK_SPEED of its tests; 1: not set), EACH_CASE, OWN_PROCESS,
# THREADED, DTM, OUTPUT (the CTest file to write).
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND "${EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result
  TIMEOUT 60)
if(NOT result EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "${PROGRAM}: listing the tests failed (${result}):\n${listing}\n${errors}")
endif()

string(REPLACE ":" ";" own_process "${OWN_PROCESS}")

# Suites and their cases, in the program's order.
set(suites "")
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(cases_${suite} "")
  elseif(line MATCHES "^  ([^ ]+)")
    list(APPEND cases_${suite} "${CMAKE_MATCH_1}")
  endif()
endforeach()

function(quoted out text)
  set(${out} "[==[${text}]==]" PARENT_SCOPE)
endfunction()

set(script "")
macro(add_wren_test name filter labels)
  quoted(q_name "${PROGRAM}.${name}")
  quoted(q_exe "${EXECUTABLE}")
  quoted(q_filter "--gtest_filter=${filter}")
  quoted(q_dir "${WORKING_DIRECTORY}")
  # Each test has a registry file of its own: tests of one program run side by side, and one
  # removing a key another has just made would fail the other.
  string(REGEX REPLACE "[^A-Za-z0-9_.]" "_" file_name "${name}")
  string(REGEX REPLACE "\\.reg$" ".${file_name}.reg" environment "${ENVIRONMENT}")
  # And a private runtime folder of its own: named mutexes (a method's, taken while it runs) live
  # there, so tests running side by side do not hold each other's.
  string(REGEX REPLACE "^WREN_REGISTRY=(.*)/test-registry/.*$" "\\1/test-runtime/${PROGRAM}.${file_name}" runtime
    "${ENVIRONMENT}")
  file(MAKE_DIRECTORY "${runtime}")
  file(CHMOD "${runtime}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(environment "${environment};XDG_RUNTIME_DIR=${runtime}")
  if(CLOCK_SPEED GREATER 1)
    list(APPEND environment "WREN_CLOCK_SPEED=${CLOCK_SPEED}")
  endif()
  quoted(q_env "${environment}")
  string(APPEND script
    "add_test(${q_name} ${q_exe} ${q_filter} --gtest_brief=1)\n"
    "set_tests_properties(${q_name} PROPERTIES WORKING_DIRECTORY ${q_dir} ENVIRONMENT ${q_env}"
    " LABELS [==[${labels}]==])\n")
endmacro()

foreach(suite IN LISTS suites)
  set(labels "${PROGRAM}")
  if(THREADED AND suite MATCHES "${THREADED}")
    list(APPEND labels threaded)
  endif()
  if(DTM AND suite MATCHES "${DTM}")
    list(APPEND labels dtm)
  endif()
  set(excluded "")
  foreach(case IN LISTS cases_${suite})
    if(EACH_CASE OR "${suite}.${case}" IN_LIST own_process)
      add_wren_test("${suite}.${case}" "${suite}.${case}" "${labels}")
      list(APPEND excluded "${suite}.${case}")
    endif()
  endforeach()
  list(LENGTH cases_${suite} total)
  list(LENGTH excluded alone)
  if(total GREATER alone)
    set(filter "${suite}.*")
    if(excluded)
      list(JOIN excluded ":" negative)
      set(filter "${filter}-${negative}")
    endif()
    add_wren_test("${suite}" "${filter}" "${labels}")
  endif()
endforeach()

file(WRITE "${OUTPUT}" "${script}")
