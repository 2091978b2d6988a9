# Writes the site's service worker, once every other file of the site is written: the worker's
# script (minified) after a line that gives it the site's files, self.robotSite = { version,
# files: { name: SHA-256 } }. The version, which names the worker's cache, is a hash of every
# file's name and bytes and of the worker's script, so that any change to the site makes a new
# version, and the same site the same one. The file is rewritten only when it changes.
# Run as: cmake -DSITE=site -DSCRIPT=service_worker.min.js -DOUT=site/service_worker.js
#         -P service_worker.cmake
get_filename_component(worker_name ${OUT} NAME)
file(GLOB names RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM names ${worker_name})
list(SORT names)
file(READ ${SCRIPT} script)
string(SHA256 all "${script}")
set(files "")
foreach(name IN LISTS names)
  if(NOT name MATCHES "^[A-Za-z0-9._-]+$")
    message(FATAL_ERROR "service_worker: ${SITE}/${name}: a site file's name must be plain")
  endif()
  file(SHA256 ${SITE}/${name} digest)
  string(APPEND all "${name} ${digest}\n")
  list(APPEND files "\"${name}\":\"${digest}\"")
endforeach()
string(SHA256 version "${all}")
# 64 bits of it: no two builds meet by chance.
string(SUBSTRING ${version} 0 16 version)
list(JOIN files "," files)
string(STRIP "${script}" script)
file(WRITE ${OUT}.new
  "self.robotSite={\"version\":\"${version}\",\"files\":{${files}}};\n${script}\n")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
