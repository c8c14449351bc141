# The process's own services (platform/process.h) for every program: the
# POSIX version, or the Windows one in the Windows build. Included from
# wherever a program needs them (tools/cli), the asset compilers'
# tools-only build as well.
if(TARGET quillar_process)
  return()
endif()
if(WIN32)
  add_library(quillar_process STATIC ${CMAKE_CURRENT_LIST_DIR}/../win32/process.cpp)
else()
  # With them, the shared libraries loaded while running (platform/library.h).
  add_library(quillar_process STATIC ${CMAKE_CURRENT_LIST_DIR}/process_posix.cpp
    ${CMAKE_CURRENT_LIST_DIR}/library_posix.cpp)
  target_link_libraries(quillar_process PUBLIC ${CMAKE_DL_LIBS})
endif()
target_include_directories(quillar_process PUBLIC ${CMAKE_SOURCE_DIR})
