# The command-line layer of every program (tools/cli/cli.h) on CLI11, a
# header-only library (Debian's libcli11-dev). Included once from wherever
# a program needs it, in native, cross and browser builds alike.
if(TARGET quillar_cli)
  return()
endif()
if(CMAKE_CROSSCOMPILING)
  # The cross compilers must not search the build machine's /usr/include:
  # the headers are copied into a folder of their own.
  find_path(QUILLAR_CLI11_DIR CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
            NO_DEFAULT_PATH)
  if(NOT QUILLAR_CLI11_DIR)
    message(FATAL_ERROR "CLI11 not found: install libcli11-dev (tools/deps.sh)")
  endif()
  file(COPY ${QUILLAR_CLI11_DIR}/CLI DESTINATION ${CMAKE_BINARY_DIR}/cli11)
  add_library(quillar_cli11 INTERFACE)
  target_include_directories(quillar_cli11 SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/cli11)
else()
  find_package(CLI11 CONFIG REQUIRED)
  add_library(quillar_cli11 INTERFACE)
  target_link_libraries(quillar_cli11 INTERFACE CLI11::CLI11)
endif()
add_library(quillar_cli STATIC ${CMAKE_CURRENT_LIST_DIR}/cli.cpp)
target_include_directories(quillar_cli PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(quillar_cli PRIVATE quillar_cli11)
include(${CMAKE_SOURCE_DIR}/platform/common/process.cmake)
target_link_libraries(quillar_cli PUBLIC quillar_process)
target_compile_definitions(quillar_cli PRIVATE QUILLAR_VERSION="${PROJECT_VERSION}")
