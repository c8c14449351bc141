# The shared way of writing an output file (output_file.h) and of reading an
# input (input_file.h), for the asset compilers as well as the programs;
# included by every tool that uses them.
if(NOT TARGET quillar_output)
  add_library(quillar_output STATIC
    ${CMAKE_SOURCE_DIR}/tools/io/output_file.cpp ${CMAKE_SOURCE_DIR}/tools/io/input_file.cpp)
  target_include_directories(quillar_output PUBLIC ${CMAKE_SOURCE_DIR})
  include(${CMAKE_SOURCE_DIR}/tools/cli/cli.cmake)
  target_link_libraries(quillar_output PUBLIC quillar_cli)
endif()
