# wren_resources(<target> <resources.xml>)
# Compiles a library's resource sources (the manifest and the dialogs, string tables and images it
# names; tools/rc/ResourceSources.h describes them) into the library's resource table, after the
# lint. Also adds <target>-gallery, which renders every dialog template of the library to PNG in
# <build>/gallery/<target>, and enters the manifest in the project's resource lint.
function(wren_resources target manifest)
  get_filename_component(manifest ${manifest} ABSOLUTE)
  set(table ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources.cpp)
  set(depfile ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources.d)
  add_custom_command(OUTPUT ${table}
    COMMAND wren-rc compile ${manifest} ${table} ${depfile}
    DEPENDS wren-rc ${manifest}
    DEPFILE ${depfile}
    COMMENT "Compiling the resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${table})
  add_custom_target(${target}-gallery
    COMMAND wren-gallery $<TARGET_FILE:${target}> ${CMAKE_BINARY_DIR}/gallery/${target}
    DEPENDS ${target} wren-gallery
    COMMENT "Rendering the dialogs of ${target}"
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY WREN_RESOURCE_MANIFESTS ${manifest})
endfunction()

# wren_resource_lint(): the target resources-lint and the test ResourceLint, which lint every
# manifest given to wren_resources(). Called once, after every library is defined.
function(wren_resource_lint)
  get_property(manifests GLOBAL PROPERTY WREN_RESOURCE_MANIFESTS)
  if(NOT manifests)
    return()
  endif()
  add_custom_target(resources-lint COMMAND wren-rc lint ${manifests} VERBATIM)
  if(WREN_TESTS)
    add_test(NAME ResourceLint COMMAND wren-rc lint ${manifests})
  endif()
endfunction()
