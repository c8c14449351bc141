# quillar_add_host: the one way a host of the shared emulation is made.
#
#   quillar_add_host(NAME
#     SOURCES file...    the host's own files: every verb of platform/emu/host.h
#                        but those it leaves to the defaults
#     [DEFAULTS verb...] the verbs it leaves out, filled in by
#                        platform/emu/host_defaults.cpp (each named without its
#                        host_ prefix: window_place, icon_load, audio_open, ...)
#     [LINK lib...])     what its files stand on besides the common services
#
# makes quillar_platform_NAME (the host's files, the emulation's objects
# and its defaults) and the stack quillar_host_NAME that
# quillar_add_program(... HOST NAME) links. A verb neither written nor
# left to the defaults is a link error.
set(QUILLAR_HOST_DEFAULTS window_place window_show window_set_title window_destroy
    window_frame icon_load icon_free window_set_icon set_arrow_cursor audio_open
    audio_close frame_begin frame_end)
function(quillar_add_host name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEFAULTS;LINK")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quillar_add_host(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  set(defines)
  foreach(verb ${arg_DEFAULTS})
    if(NOT verb IN_LIST QUILLAR_HOST_DEFAULTS)
      message(FATAL_ERROR "quillar_add_host(${name}): host_${verb} has no default "
                          "(those that have: ${QUILLAR_HOST_DEFAULTS})")
    endif()
    list(APPEND defines QUILLAR_HOST_DEFAULT_${verb})
  endforeach()
  set(defaults)
  if(defines)
    # Compiled for this host alone, with its own choice of verbs.
    add_library(quillar_host_defaults_${name} OBJECT ${CMAKE_SOURCE_DIR}/platform/emu/host_defaults.cpp)
    target_compile_definitions(quillar_host_defaults_${name} PRIVATE ${defines})
    set(defaults $<TARGET_OBJECTS:quillar_host_defaults_${name}>)
  endif()
  add_library(quillar_platform_${name} STATIC ${arg_SOURCES} ${defaults}
              $<TARGET_OBJECTS:quillar_platform_emu>)
  target_link_libraries(quillar_platform_${name}
    PUBLIC quillar_platform_common quillar_raster Threads::Threads ${arg_LINK})
  add_library(quillar_host_${name} INTERFACE)
  target_link_libraries(quillar_host_${name} INTERFACE
    quillar_platform_${name} quillar_platform_common quillar_raster quillar_assets)
endfunction()
