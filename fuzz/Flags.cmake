# Compile flags of the fuzz build (WREN_FUZZ): every library is built with libFuzzer's coverage
# instrumentation, AddressSanitizer and UndefinedBehaviorSanitizer, optimised a little but with its
# assertions (configure as Debug); only the fuzz targets link libFuzzer's driver (fuzz/CMakeLists.txt).
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "WREN_FUZZ needs clang: configure with CC=clang CXX=clang++ (fuzz/run.sh does)")
endif()
if(WREN_SANITIZE OR WREN_TSAN)
  message(FATAL_ERROR "WREN_FUZZ brings its own sanitizers: leave WREN_SANITIZE and WREN_TSAN off")
endif()
# vptr checks misfire on classes whose type info lives in several hidden-visibility modules.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=vptr -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer -O1)
add_link_options(-fsanitize=address,undefined -fno-sanitize=vptr)
