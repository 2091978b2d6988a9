# Writes the site's index.html: the page's index.html with its style sheet and the on-screen
# controls' script put inline, so that its first paint needs no file but the page itself (each
# file fetched before it costs a round trip, which on a phone's link is a few hundred ms).
# Run as: cmake -DPAGE=index.html -DSTYLE=page.css -DSCRIPT=controls.min.js -DOUT=site/index.html
#         -P inline_site.cmake
file(READ ${PAGE} page)
file(READ ${STYLE} style)
file(READ ${SCRIPT} script)

# Replaces `from` in the page by `to`; `from` must be there exactly once.
function(replace_once from to)
  string(FIND "${page}" "${from}" first)
  string(FIND "${page}" "${from}" last REVERSE)
  if(first EQUAL -1 OR NOT first EQUAL last)
    message(FATAL_ERROR "inline_site: ${PAGE} must hold '${from}' exactly once")
  endif()
  string(REPLACE "${from}" "${to}" page "${page}")
  set(page "${page}" PARENT_SCOPE)
endfunction()

# Neither text may end its element early.
if(style MATCHES "</style" OR script MATCHES "</script")
  message(FATAL_ERROR "inline_site: ${STYLE} or ${SCRIPT} holds the end of its element")
endif()
string(STRIP "${style}" style)
string(STRIP "${script}" script)
replace_once("<link rel=\"stylesheet\" href=\"page.css\">" "<style>\n${style}\n</style>")
replace_once("<script src=\"controls.js\"></script>" "<script>${script}</script>")
file(WRITE ${OUT} "${page}")
