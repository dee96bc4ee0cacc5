# Test libraries of the activation, loader and run-time class tests. They are loaded at run
# time, never linked: PlatformTests finds them in the output folder.
wren_com_module(WrenTestLib SOURCES ${CMAKE_CURRENT_LIST_DIR}/testlib/WrenTestLib.cpp)
wren_com_module(WrenNoEntryLib SOURCES ${CMAKE_CURRENT_LIST_DIR}/testlib/WrenNoEntryLib.cpp)
add_dependencies(PlatformTests WrenTestLib WrenNoEntryLib)
target_compile_definitions(PlatformTests PRIVATE WREN_TEST_LIBRARY_DIR="${WREN_OUTPUT_DIR}")
