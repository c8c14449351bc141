# Programs over the libraries; included after the libraries exist. The
# command-line programs stand on the headless host and on libpng and
# libsndfile, so only the Linux builds have them; the demo has a main for
# each host that shows a window, and so has the game (tools/quillar).
# Runs (tools/run): recorded and replayed by the desktop, the page and the
# recorder.
if(NOT QUILLAR_HOST STREQUAL "win32")
  add_subdirectory(${CMAKE_SOURCE_DIR}/tools/run ${CMAKE_BINARY_DIR}/tools/run)
endif()
if(QUILLAR_LINUX)
  foreach(dir io record synth music)
    add_subdirectory(${CMAKE_SOURCE_DIR}/tools/${dir} ${CMAKE_BINARY_DIR}/tools/${dir})
  endforeach()
endif()
add_subdirectory(${CMAKE_SOURCE_DIR}/tools/demo ${CMAKE_BINARY_DIR}/tools/demo)
add_subdirectory(${CMAKE_SOURCE_DIR}/tools/quillar ${CMAKE_BINARY_DIR}/tools/quillar)
