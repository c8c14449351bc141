# Programs over the libraries; included after the libraries exist: every
# folder of tools/ with a CMakeLists.txt that is not a build-time asset
# compiler (those are tools/CMakeLists.txt's QUILLAR_ASSET_TOOLS, made before
# assets/). Each folder says for which builds it makes anything: the
# command-line programs stand on the headless host and on libpng and
# libsndfile, so only the Linux builds have them (tools/io, record, synth,
# music); the demo has a main for each host that shows a window, and so has
# the game (tools/quillar).
file(GLOB program_dirs LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tools/*)
foreach(dir ${program_dirs})
  get_filename_component(name ${dir} NAME)
  if(EXISTS ${dir}/CMakeLists.txt AND NOT name IN_LIST QUILLAR_ASSET_TOOLS)
    add_subdirectory(${dir} ${CMAKE_BINARY_DIR}/tools/${name})
  endif()
endforeach()
