# The drawing side: the screen of our own, the drawing output on it, and the
# programs that show it (kospel in a window, kospelpng into an image).

add_library(kospel_screen STATIC
  src/platform/screen.cpp
  src/platform/screen_ellipse.cpp
)
target_link_libraries(kospel_screen PUBLIC kospel_interpreter)
