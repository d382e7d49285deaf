# The libFuzzer target. The interpreter's sources, with the trace and the
# drawing output, are compiled once more, with
# coverage and the address and undefined-behaviour sanitizers, into a library
# of the fuzzer's own, so the rest of the build keeps its flags. The clock is
# replaced by a fixed one so that every run of an input is the same run.

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "KOSPEL_FUZZ needs clang: configure with CC=clang CXX=clang++")
endif()

set(KOSPEL_FUZZ_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g)

set(kospel_fuzz_sources)
foreach(layer kospel_core kospel_commands kospel_frame kospel_platform kospel_trace)
  get_target_property(layer_sources ${layer} SOURCES)
  get_target_property(layer_folder ${layer} SOURCE_DIR)
  foreach(source ${layer_sources})
    list(APPEND kospel_fuzz_sources ${layer_folder}/${source})
  endforeach()
endforeach()
list(REMOVE_ITEM kospel_fuzz_sources ${PROJECT_SOURCE_DIR}/src/platform/clock.cpp)
list(APPEND kospel_fuzz_sources
  ${PROJECT_SOURCE_DIR}/src/draw/draw_output.cpp
  ${PROJECT_SOURCE_DIR}/src/draw/image_display.cpp
  ${PROJECT_SOURCE_DIR}/src/draw/palette.cpp
  ${PROJECT_SOURCE_DIR}/fuzz/fixed_clock.cpp
)

add_library(kospel_fuzz_interpreter STATIC ${kospel_fuzz_sources})
target_include_directories(kospel_fuzz_interpreter PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_options(kospel_fuzz_interpreter PRIVATE -fsanitize=fuzzer-no-link ${KOSPEL_FUZZ_FLAGS})

# The screen's pixel loops keep their edge coverage but not the tracing of
# every comparison, which would cost more than all the rest of a run.
add_library(kospel_fuzz_screen STATIC ${PROJECT_SOURCE_DIR}/src/draw/screen.cpp ${PROJECT_SOURCE_DIR}/src/draw/screen_ellipse.cpp)
target_include_directories(kospel_fuzz_screen PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_options(kospel_fuzz_screen PRIVATE
  -fsanitize=fuzzer-no-link -fno-sanitize-coverage=trace-cmp ${KOSPEL_FUZZ_FLAGS})

add_executable(kospel_fuzz ${PROJECT_SOURCE_DIR}/fuzz/run_fuzzer.cpp)
target_link_libraries(kospel_fuzz PRIVATE kospel_fuzz_interpreter kospel_fuzz_screen)
target_compile_options(kospel_fuzz PRIVATE -fsanitize=fuzzer ${KOSPEL_FUZZ_FLAGS})
target_link_options(kospel_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)

# The language server's message reader and core, fed whatever bytes come:
# frames, bodies, methods and documents, with the diagnostics library under
# them, compiled like the interpreter with the sanitizers.
find_package(nlohmann_json 3 REQUIRED)
set(kospel_lsp_fuzz_sources)
foreach(layer kospel_diagnose kospel_lsp)
  get_target_property(layer_sources ${layer} SOURCES)
  get_target_property(layer_folder ${layer} SOURCE_DIR)
  foreach(source ${layer_sources})
    list(APPEND kospel_lsp_fuzz_sources ${layer_folder}/${source})
  endforeach()
endforeach()
add_executable(kospel_lsp_fuzz ${PROJECT_SOURCE_DIR}/fuzz/lsp_fuzzer.cpp ${kospel_lsp_fuzz_sources})
target_include_directories(kospel_lsp_fuzz PRIVATE ${PROJECT_BINARY_DIR}/src/lsp)
target_link_libraries(kospel_lsp_fuzz PRIVATE kospel_fuzz_interpreter kospel_fuzz_screen nlohmann_json::nlohmann_json)
target_compile_options(kospel_lsp_fuzz PRIVATE -fsanitize=fuzzer ${KOSPEL_FUZZ_FLAGS})
target_link_options(kospel_lsp_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
