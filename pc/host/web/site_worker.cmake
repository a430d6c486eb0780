# Writes the site's service worker from sw.js.in: the list of the site's files (but sw.js)
# and a digest of their names and contents, which names its cache. Run by the web build once
# the rest of the site is made:
#   cmake -DSITE=folder -DTEMPLATE=sw.js.in [-DOUT=file, folder/sw.js if not given] -P site_worker.cmake
# The site's files, named here (a missing one stops the build), sorted.
set(zx_names controls.js icon.svg index.html manifest.webmanifest zorvanix.js zorvanix.wasm)
set(zx_sums "")
set(zx_list "")
foreach(name IN LISTS zx_names)
  file(SHA256 ${SITE}/${name} sum)
  string(APPEND zx_sums "${name} ${sum}\n")
  if(zx_list)
    string(APPEND zx_list ", ")
  endif()
  string(APPEND zx_list "'${name}'")
endforeach()
string(SHA256 zx_digest "${zx_sums}")
string(SUBSTRING ${zx_digest} 0 16 ZX_SITE_DIGEST)
set(ZX_SITE_FILES ${zx_list})
if(NOT OUT)
  set(OUT ${SITE}/sw.js)
endif()
configure_file(${TEMPLATE} ${OUT} @ONLY)
