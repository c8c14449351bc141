# Writes the bundle's page and service worker: the build's name (from the
# contents of every file of the bundle and of the page), the page with that
# name in it (PAGE, when given: the requests for its program carry it),
# then service_worker.js with the name and the list of files it keeps:
# every file in DIST (subfolders too) but the worker itself, so a file a
# build adds is kept without being listed here.
#   cmake -DDIST=dir -DTEMPLATE=service_worker.js [-DPAGE=index.html] -P service_worker.cmake
# DIST/index.html and DIST/service-worker.js are rewritten only when they
# change.
function(write_if_changed path text)
  set(old "")
  if(EXISTS ${path})
    file(READ ${path} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${path} "${text}")
  endif()
endfunction()

file(GLOB_RECURSE found RELATIVE ${DIST} LIST_DIRECTORIES false ${DIST}/*)
list(REMOVE_ITEM found service-worker.js index.html)
list(SORT found)
if(PAGE)
  file(READ ${PAGE} page)
elseif(EXISTS ${DIST}/index.html)
  file(READ ${DIST}/index.html page)
else()
  message(FATAL_ERROR "service worker: ${DIST}/index.html is missing")
endif()
string(SHA256 page_hash "${page}")
set(hashes "index.html ${page_hash}\n")
foreach(file ${found})
  file(SHA256 ${DIST}/${file} hash)
  string(APPEND hashes "${file} ${hash}\n")
endforeach()
string(SHA256 build "${hashes}")
string(SUBSTRING ${build} 0 16 QUILLAR_BUILD)
if(PAGE)
  string(CONFIGURE "${page}" page @ONLY)
  write_if_changed(${DIST}/index.html "${page}")
endif()
set(list "'index.html'")
foreach(file ${found})
  string(APPEND list ", '${file}'")
endforeach()
set(QUILLAR_FILES ${list})
file(READ ${TEMPLATE} text)
string(CONFIGURE "${text}" text @ONLY)
write_if_changed(${DIST}/service-worker.js "${text}")
