# The XML DOM tests read their fixture files from the source tree.
if(TARGET PlatformTests)
  target_compile_definitions(PlatformTests PRIVATE WREN_XML_TESTDATA="${CMAKE_CURRENT_SOURCE_DIR}/xmldata")
endif()
