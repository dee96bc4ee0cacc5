# Helper programs of the thread tests: the second process of the named-mutex tests.
if(TARGET PlatformTests)
  add_executable(WrenMutexProbe ${CMAKE_CURRENT_LIST_DIR}/runtimehelpers/MutexProbe.cpp)
  target_link_libraries(WrenMutexProbe PRIVATE WrenPlatform)
  add_dependencies(PlatformTests WrenMutexProbe)
  target_compile_definitions(PlatformTests PRIVATE WREN_MUTEX_PROBE="$<TARGET_FILE:WrenMutexProbe>")
endif()
