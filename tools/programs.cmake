# Command-line programs over the libraries; included after the libraries exist.
foreach(dir io demo record synth music)
  if(EXISTS ${CMAKE_SOURCE_DIR}/tools/${dir}/CMakeLists.txt)
    add_subdirectory(${CMAKE_SOURCE_DIR}/tools/${dir} ${CMAKE_BINARY_DIR}/tools/${dir})
  endif()
endforeach()
