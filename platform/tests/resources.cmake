# The user-interface test library of the resource, dialog and control tests: no code, only the
# resources its sources compile to. Loaded at run time from the output folder.
wren_com_module(WrenUiTestLib SOURCES ${CMAKE_CURRENT_LIST_DIR}/uitestlib/UiTestLib.cpp)
wren_resources(WrenUiTestLib ${CMAKE_CURRENT_LIST_DIR}/uitestlib/resources.xml)
add_dependencies(PlatformTests WrenUiTestLib)
target_compile_definitions(PlatformTests PRIVATE WREN_UI_TEST_SOURCES="${CMAKE_CURRENT_LIST_DIR}/uitestlib")
