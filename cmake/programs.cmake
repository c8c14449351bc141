# quillar_add_program: the one way a program of this tree is made.
#
#   quillar_add_program(NAME
#     SOURCES file...        the program's own sources: its main and what only it uses
#     [LINK lib...]          what it stands on above the platform (game, synth, engine, tools)
#     [HOST host]            the platform under it: sdl, web, win32 or headless, linked last
#                            as its whole stack (the host, the shared services, the raster,
#                            the resources); QUILLAR_HOST when not given; none for a
#                            program that brings its own services or needs none
#     [DEFINES def...]       compile definitions of its own
#     [DEPENDS target...]    programs it runs, built before it
#     [TEST label...]        a GoogleTest program: its cases are registered with these labels
#     [DISCOVERY_TIMEOUT s]  for a test program slow to list its cases
#     [TEST_PROPERTIES p v ...] more properties of every case (TIMEOUT, ...)
#     [INSTALL]              installed with the desktop package (bin/, moved to games/ in
#                            the .deb))
#
# Every program made under tools/ is one of the tree's programs: it is listed
# in the global property QUILLAR_PROGRAMS, which the command-line checks
# (tests/tools) run over, so a new program is checked without being listed.
#
# The Windows build puts every program at the top of its build folder, where
# the smoke test and the packaging look for them.
set(QUILLAR_TOOLS_DIR ${CMAKE_SOURCE_DIR}/tools)
function(quillar_add_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "INSTALL" "HOST;DISCOVERY_TIMEOUT"
                        "SOURCES;LINK;DEFINES;DEPENDS;TEST;TEST_PROPERTIES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quillar_add_program(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_HOST)
    set(arg_HOST ${QUILLAR_HOST})
  endif()
  add_executable(${name} ${arg_SOURCES})
  # The host comes after everything that stands on it (static archives are
  # searched in order): the libraries above the platform link to it through
  # quillar_platform (platform/CMakeLists.txt), which names this stack.
  target_link_libraries(${name} PRIVATE ${arg_LINK})
  if(NOT arg_HOST STREQUAL "none")
    target_link_libraries(${name} PRIVATE quillar_host_${arg_HOST})
    set_target_properties(${name} PROPERTIES QUILLAR_HOST_STACK quillar_host_${arg_HOST})
  endif()
  if(arg_DEFINES)
    target_compile_definitions(${name} PRIVATE ${arg_DEFINES})
  endif()
  if(arg_DEPENDS)
    add_dependencies(${name} ${arg_DEPENDS})
  endif()
  if(QUILLAR_HOST STREQUAL "win32")
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  endif()
  cmake_path(IS_PREFIX QUILLAR_TOOLS_DIR ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE under_tools)
  if(under_tools AND NOT arg_TEST)
    set_property(GLOBAL APPEND PROPERTY QUILLAR_PROGRAMS ${name})
  endif()
  if(arg_INSTALL)
    include(GNUInstallDirs)
    install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
  if(arg_TEST)
    set(discovery)
    if(arg_DISCOVERY_TIMEOUT)
      set(discovery DISCOVERY_TIMEOUT ${arg_DISCOVERY_TIMEOUT})
    endif()
    gtest_discover_tests(${name} PROPERTIES LABELS "${arg_TEST}" ${arg_TEST_PROPERTIES} ${discovery})
  endif()
endfunction()
