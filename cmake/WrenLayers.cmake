# wren_layer_check(<target> <root>)
# A target, built with everything, that checks every #include of the tree under <root> against
# <root>/platform/layers.txt (scripts/check-layers.py): an include against the table fails the
# build. The check runs again when a source, a header, a folder or the table changes.
set(WREN_LAYER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/../scripts/check-layers.py)

function(wren_layer_check target root)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND Python3::Interpreter ${WREN_LAYER_SCRIPT} --stamp ${stamp} --depfile ${stamp}.d ${root}
    DEPFILE ${stamp}.d
    COMMENT "Checking the includes against the layers"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${stamp})
endfunction()
