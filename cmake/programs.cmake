# kospel_add_program(NAME SOURCES file... LINKS library... [LINK_OPTIONS option...] [NOT_INSTALLED])
#
# One program: its sources, the layers it links (its version comes with
# kospel_command_line, which answers --version), its place in the build's top
# folder (where the tests and the README look for it) and,
# unless NOT_INSTALLED, its installation with its manual page man/NAME.1.

define_property(GLOBAL PROPERTY KOSPEL_INSTALLED_PROGRAMS
  BRIEF_DOCS "the programs to install, with their manual pages" FULL_DOCS "see cmake/programs.cmake")

function(kospel_add_program name)
  cmake_parse_arguments(PARSE_ARGV 1 PROGRAM "NOT_INSTALLED" "" "SOURCES;LINKS;LINK_OPTIONS")
  add_executable(${name} ${PROGRAM_SOURCES})
  target_link_libraries(${name} PRIVATE ${PROGRAM_LINKS})
  target_link_options(${name} PRIVATE ${PROGRAM_LINK_OPTIONS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  if(NOT PROGRAM_NOT_INSTALLED)
    set_property(GLOBAL APPEND PROPERTY KOSPEL_INSTALLED_PROGRAMS ${name})
  endif()
endfunction()
