# quillar-demo: the demonstration scene on the Linux desktop (SDL backend),
# with sound effects from the synthesizer.
add_executable(quillar-demo ${CMAKE_CURRENT_LIST_DIR}/demo_sdl.cpp)
target_link_libraries(quillar-demo PRIVATE
  quillar_demo_scene quillar_synth quillar_engine quillar_platform_sdl quillar_platform_common
  quillar_raster quillar_assets quillar_cli)
