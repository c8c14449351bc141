# Run by cpack after it has installed the project into its staging folder
# and before it packs the .deb: Debian keeps the programs of games in
# /usr/games, where an ordinary install puts them in bin/ beside the others
# on the PATH.
set(usr "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT EXISTS "${usr}/bin/quillar")
  message(FATAL_ERROR "the staged install has no ${usr}/bin/quillar")
endif()
file(MAKE_DIRECTORY "${usr}/games")
file(RENAME "${usr}/bin/quillar" "${usr}/games/quillar")
file(GLOB left "${usr}/bin/*")
if(NOT left)
  file(REMOVE_RECURSE "${usr}/bin")
endif()
