# The shared way of writing an output file (output_file.h), for the asset
# compilers as well as the programs; included by every tool that writes one.
if(NOT TARGET quillar_output)
  add_library(quillar_output STATIC ${CMAKE_SOURCE_DIR}/tools/io/output_file.cpp)
  target_include_directories(quillar_output PUBLIC ${CMAKE_SOURCE_DIR})
endif()
