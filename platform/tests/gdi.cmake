# Golden images of the user-interface tests; WREN_UPDATE_GOLDENS=1 rewrites them.
target_compile_definitions(PlatformTests PRIVATE WREN_GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/golden")
