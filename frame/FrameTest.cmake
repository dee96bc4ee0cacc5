# Runs wren-frame against a registry of its own: register, list, set, get, the session commands
# against the simulated device, unregister.
# cmake -DFRAME=<wren-frame> -DWORK=<scratch folder> -P FrameTest.cmake
file(REMOVE_RECURSE ${WORK})
set(ENV{WREN_REGISTRY} ${WORK}/registry)
set(settings "HKLM\\SOFTWARE\\Pellimore\\DTMWrenRev1")

function(run expected_code expected_output)
  execute_process(COMMAND ${FRAME} ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL expected_code)
    message(FATAL_ERROR "wren-frame ${ARGN}: exit ${code}, expected ${expected_code}\n${out}${err}")
  endif()
  if(NOT "${out}${err}" MATCHES "${expected_output}")
    message(FATAL_ERROR "wren-frame ${ARGN}: output does not match '${expected_output}':\n${out}${err}")
  endif()
endfunction()

run(0 "registered DTMWrenRev1 \\(/.*/libDTMWrenRev1.so\\).*registered HartXMLWrenR1" register)
run(0 "AppPath = /[^\n]*/\n  AppData = /[^\n]*/data/\n" list)
run(0 "EnableLog = 1" set ${settings} EnableLog 1)
run(0 "^1\n$" get ${settings} EnableLog)
run(0 "LogLife = 12 \\(dword\\)" set ${settings} LogLife 12 --dword)
run(0 "^12\n$" get ${settings} LogLife)
# Registering again keeps the user's settings.
run(0 "registered" register)
run(0 "^1\n$" get ${settings} EnableLog)
run(1 "not found" get ${settings} NoSuchValue)
run(2 "not a 32-bit unsigned number" set ${settings} LogLife -3 --dword)
run(2 "unknown root key" get HKEY_NOWHERE\\x y)
run(2 "unknown command" frobnicate)
run(2 "usage:")
run(0 "usage:.*session \\[options\\]" --help)

# The session commands, with the DTM and the simulated device in the frame's process.
run(0 "create DTMWrenRev1.DtmBO: done.*SetCommunication: done.*connect: done.*upload: done\ntag = WREN0001.*disconnect: done.*save: done.*release: done"
    session)
run(0 "upload: done.*descriptor = SEEN.*progress: Uploading Tag 0%" upload --device descriptor=SEEN)
run(0 "tag = TT-101" write tag=TT-101 --save ${WORK}/wren.dtm)
run(0 "device_type = 23327" offline --load ${WORK}/wren.dtm --quiet)
run(0 "download: done.*progress: Downloading" download --load ${WORK}/wren.dtm)
run(0 "^tag = WREN0001 *\ndevice_id = 1715004\n$" read tag device_id --busy 2 --quiet)
run(1 "invalid" read tag --wrong-device --quiet)
run(1 "DTM: Received a Timeout Error" read tag --time-out all --quiet)
run(0 "DtmFunctions" functions --quiet)
run(0 "^1 tag \\(packedAscii\\)" items --quiet)
run(0 "^pv_damping = 3.50\n$" write --single-device pv_damping=3.5 --quiet)
# The join keys are secret: the trace shows their bytes masked, never the key.
execute_process(COMMAND ${FRAME} write join_key_1=305419896 join_key_2=1 join_key_3=2 join_key_4=3 --trace --quiet
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0 OR NOT err MATCHES "byteArray=\"0300\\*\\*\\*\\*\\*\\*\\*\\*" OR err MATCHES "12345678")
  message(FATAL_ERROR "the trace of a join key write shows the key or no masked bytes (exit ${code}):\n${out}${err}")
endif()
# A clock speed that is no number above 1 and at most 100 is refused before anything runs.
set(speed "$ENV{WREN_CLOCK_SPEED}")
foreach(bad 1 0.5 101 abc -3)
  set(ENV{WREN_CLOCK_SPEED} "${bad}")
  run(2 "^wren-frame: WREN_CLOCK_SPEED must be a number above 1 and at most 100 \\(how many times as fast as real time the clock runs\\), not \"${bad}\"\n$"
      read tag --quiet)
endforeach()
set(ENV{WREN_CLOCK_SPEED} "${speed}")  # unset again when it was not set
run(2 "unknown option --frobnicate" read tag --frobnicate)
run(2 "--busy takes a number of requests or all" read tag --busy 0)
run(2 "read needs the names of items" read)
run(1 "cannot read" offline --load ${WORK}/no-such-file)

run(0 "unregistered DTMWrenRev1" unregister)
run(1 "not found" get ${settings} AppPath)
run(0 "^1\n$" get ${settings} EnableLog)
# A registry file that cannot be parsed is reported and left as it is.
file(WRITE ${WORK}/registry "[HKEY_LOCAL_MACHINE\\A]\n\"x\"=bogus\n")
run(1 "line 2" set ${settings} EnableLog 0)
file(READ ${WORK}/registry kept)
if(NOT kept STREQUAL "[HKEY_LOCAL_MACHINE\\A]\n\"x\"=bogus\n")
  message(FATAL_ERROR "the unreadable registry file was changed:\n${kept}")
endif()
