# The drawing programs: kospel in a window (SDL2), kospelpng into an image
# (libpng), kospelsvg into a vector picture and kospelgif into an animation
# (giflib).

find_package(SDL2 REQUIRED)
find_package(PNG REQUIRED)
find_package(GIF REQUIRED)

# Image files: the drawing layer's writers on libpng and giflib, and the SVG
# writer, which needs no library. Where the archives are there, libpng,
# giflib and zlib go inside the programs and kospelpng links whole, so that
# it starts without the dynamic loader (see KOSPEL_STATIC).
target_sources(kospel_draw PRIVATE src/draw/png_writer.cpp src/draw/atomic_file.cpp src/draw/image_name.cpp
                                   src/draw/svg_output.cpp src/draw/svg_curve.cpp src/draw/gif_output.cpp
                                   src/draw/gif_pace.cpp)
if(KOSPEL_WHOLE_LINK)
  find_library(KOSPEL_PNG_ARCHIVE NAMES libpng16.a libpng.a)
  find_library(KOSPEL_GIF_ARCHIVE NAMES libgif.a)
  find_library(KOSPEL_Z_ARCHIVE NAMES libz.a)
endif()
if(KOSPEL_WHOLE_LINK AND KOSPEL_PNG_ARCHIVE AND KOSPEL_GIF_ARCHIVE AND KOSPEL_Z_ARCHIVE)
  target_include_directories(kospel_draw PRIVATE ${PNG_INCLUDE_DIRS} ${GIF_INCLUDE_DIRS})
  target_link_libraries(kospel_draw PRIVATE ${KOSPEL_PNG_ARCHIVE} ${KOSPEL_GIF_ARCHIVE} ${KOSPEL_Z_ARCHIVE} m)
  set(KOSPELPNG_LINK ${KOSPEL_WHOLE_LINK})
else()
  target_link_libraries(kospel_draw PRIVATE PNG::PNG GIF::GIF)
  set(KOSPELPNG_LINK ${KOSPEL_RUNTIME_LINK})
endif()

find_package(X11 REQUIRED)
# The window: the platform's adapter on SDL2, a library of its own so that
# kospeltr never links SDL; on X11 it also takes the errors of a window that
# another client destroyed, which needs Xlib itself.
add_library(kospel_window STATIC src/platform/sdl_display.cpp src/platform/window_guard.cpp
                                 src/platform/x_window_watch.cpp)
target_link_libraries(kospel_window PRIVATE kospel_draw SDL2::SDL2 X11::X11)

# Both build into the top-level build folder, beside kospeltr.
add_executable(kospel src/programs/kospel.cpp)
target_link_libraries(kospel PRIVATE kospel_command_line kospel_frame kospel_window kospel_platform kospel_draw
                                     kospel_core)
target_link_options(kospel PRIVATE ${KOSPEL_RUNTIME_LINK})

add_executable(kospelpng src/programs/kospelpng.cpp)
target_link_libraries(kospelpng PRIVATE kospel_command_line kospel_frame kospel_platform kospel_draw kospel_core)
target_link_options(kospelpng PRIVATE ${KOSPELPNG_LINK})

add_executable(kospelsvg src/programs/kospelsvg.cpp)
target_link_libraries(kospelsvg PRIVATE kospel_command_line kospel_frame kospel_platform kospel_draw kospel_core)

add_executable(kospelgif src/programs/kospelgif.cpp)
target_link_libraries(kospelgif PRIVATE kospel_command_line kospel_frame kospel_platform kospel_draw kospel_core)

if(KOSPEL_TESTS)
  # kospelgif with the page's GIF encoder in place of giflib, to show that
  # the playground's GIFs are kospelgif's, byte for byte.
  add_executable(kospelgif_page_encoder src/programs/kospelgif.cpp src/draw/gif_output.cpp
                                        web/src/gif/gif_encoder.cpp)
  target_include_directories(kospelgif_page_encoder BEFORE PRIVATE web/src/gif)
  target_link_libraries(kospelgif_page_encoder PRIVATE kospel_command_line kospel_frame kospel_platform kospel_draw
                                                      kospel_core)

  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  # kospel in a real window on an Xvfb screen of its own; skipped (77) where
  # Xvfb or the tools it needs are missing.
  add_test(NAME window/kospel
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tests/window/run_window_tests.py
            --bin-dir $<TARGET_FILE_DIR:kospel>)
  set_tests_properties(window/kospel PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
  # kospelpng's image: its name, its contents, its write errors.
  add_test(NAME kospelpng/images
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tests/window/run_image_tests.py
            --bin-dir $<TARGET_FILE_DIR:kospelpng>)
  # kospelsvg and kospelgif against kospelpng's picture; skipped (77) where
  # rsvg-convert is missing.
  add_test(NAME pictures/svg_gif
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tests/pictures/run_picture_tests.py
            --bin-dir $<TARGET_FILE_DIR:kospelsvg>)
  set_tests_properties(pictures/svg_gif PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
  # Every deterministic example still draws its committed picture.
  add_test(NAME examples/pictures
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tests/window/check_examples.py
            --bin-dir $<TARGET_FILE_DIR:kospelpng>)
endif()

# kospeldiff, the checker that compares programs' pictures and traces with a
# reference's: its layer, diff/, and the program.
add_library(kospel_diff STATIC
  src/diff/check_run.cpp
  src/diff/checker.cpp
  src/diff/picture.cpp
  src/diff/trace_compare.cpp
  src/diff/verdict.cpp
  src/diff/workers.cpp
)
target_link_libraries(kospel_diff PRIVATE kospel_frame kospel_platform kospel_trace kospel_draw kospel_core)

add_executable(kospeldiff src/programs/kospeldiff.cpp)
target_compile_definitions(kospeldiff PRIVATE KOSPEL_VERSION="${PROJECT_VERSION}")
target_link_libraries(kospeldiff PRIVATE kospel_diff kospel_frame kospel_platform kospel_trace kospel_draw
                      kospel_commands kospel_core)
