# The drawing side: the screen of our own, the drawing output on it, and the
# programs that show it (kospel in a window, kospelpng into an image).

add_library(kospel_screen STATIC
  src/platform/screen.cpp
  src/platform/screen_ellipse.cpp
)
target_link_libraries(kospel_screen PUBLIC kospel_interpreter)
target_sources(kospel_screen PRIVATE src/commands/draw_output.cpp)

find_package(SDL2 REQUIRED)
find_package(PNG REQUIRED)

# Both build into the top-level build folder, beside kospeltr.
add_executable(kospel src/programs/kospel.cpp src/platform/sdl_display.cpp)
target_link_libraries(kospel PRIVATE kospel_screen SDL2::SDL2)

add_executable(kospelpng src/programs/kospelpng.cpp src/platform/png_writer.cpp)
target_link_libraries(kospelpng PRIVATE kospel_screen PNG::PNG)

if(KOSPEL_TESTS)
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
  # Every deterministic example still draws its committed picture.
  add_test(NAME examples/pictures
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tests/window/check_examples.py
            --bin-dir $<TARGET_FILE_DIR:kospelpng>)
endif()
