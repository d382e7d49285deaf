# Installing the programs, their manual pages, the user's manual and the
# examples under the prefix, and packaging them as a Debian package.

include(GNUInstallDirs)

# Manual pages are installed compressed, as Debian has them, where gzip is
# at hand.
find_program(KOSPEL_GZIP gzip)
set(KOSPEL_MAN_PAGES)
get_property(KOSPEL_PROGRAMS GLOBAL PROPERTY KOSPEL_INSTALLED_PROGRAMS)
foreach(program ${KOSPEL_PROGRAMS})
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(page ${CMAKE_CURRENT_SOURCE_DIR}/man/${program}.1)
  if(KOSPEL_GZIP)
    set(packed ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1.gz)
    # -n leaves the name and time out, so the package is the same every build.
    add_custom_command(OUTPUT ${packed}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
      COMMAND ${KOSPEL_GZIP} -9 -n -c ${page} > ${packed}
      DEPENDS ${page} VERBATIM)
    list(APPEND KOSPEL_MAN_PAGES ${packed})
  else()
    list(APPEND KOSPEL_MAN_PAGES ${page})
  endif()
endforeach()
add_custom_target(man_pages ALL DEPENDS ${KOSPEL_MAN_PAGES})
install(FILES ${KOSPEL_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# CMAKE_INSTALL_DOCDIR would be share/doc/kospel too; spelled out so that the
# manual pages' FILES section stays true whatever the project is called.
set(KOSPEL_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/kospel)
install(FILES docs/language.md DESTINATION ${KOSPEL_DOC_DIR})
if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/docs/pictures)
  install(DIRECTORY docs/pictures DESTINATION ${KOSPEL_DOC_DIR} FILES_MATCHING PATTERN "*.png")
endif()
if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/examples)
  install(DIRECTORY examples/ DESTINATION ${KOSPEL_DOC_DIR}/examples)
endif()

if(TARGET kospel AND TARGET kospelpng)
  set(KOSPEL_PACKAGE_PROGRAMS "The package holds kospel, which draws in a window, kospelpng, which draws
into a PNG image, kospelsvg, which draws into an SVG picture, kospelgif,
which animates the drawing as a GIF, kospeltr, which writes a step-by-step
trace instead of drawing, and kospeldiff, which checks many programs at once
against a reference by what they draw,")
else()
  set(KOSPEL_PACKAGE_PROGRAMS "The package holds kospeltr, which runs programs and writes a step-by-step
trace instead of drawing,")
endif()

# `cpack` in the build folder makes kospel_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kospel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(KOSPEL_PACKAGE_MAINTAINER "kospel maintainers <maintainers@kospel.invalid>"
    CACHE STRING "Name and address for the package's Maintainer field")
set(CPACK_PACKAGE_CONTACT "${KOSPEL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KOSPEL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interpreter for a small turtle-graphics language")
# The summary is the first line of the control file's Description; CPack
# indents these lines below it and marks the empty one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "kospel runs programs in a small language that drives a turtle: a pen with a
position, a heading and an up-or-down state that draws lines, circles, arcs
and ellipses in 16 colours on a 640x480 screen. The language has 25
commands, signed 16-bit integer variables, subroutines, a conditional and a
while loop.

${KOSPEL_PACKAGE_PROGRAMS} with their manual pages, the user's manual and
example programs.")
if(KOSPEL_PYTHON_BUILT)
  # The Python package is built for one version of Python, the one Debian
  # has; numpy makes a run's screen an array, Jupyter runs the notebooks.
  string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION "

The Python package kospel runs programs from Python and in Jupyter
notebooks.")
  set(KOSPEL_PYTHON_NEXT ${KOSPEL_PYTHON_VERSION_MAJOR}.${KOSPEL_PYTHON_VERSION_NEXT_MINOR})
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
      "python3 (>= ${KOSPEL_PYTHON_VERSION}), python3 (<< ${KOSPEL_PYTHON_NEXT}), python3-numpy")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-ipykernel, python3-nbclient")
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Depends: found by dpkg-shlibdeps from the programs' libraries (libsdl2,
# libpng16, libgif7, the C++ runtime).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
