# Writes the one-file page: the page's HTML (TEMPLATE) with each of its parts put in place of
# its @NAME@ line, into OUTPUT. PARTS lists NAME=KIND:FILE, one after another with "|" between
# them, KIND being script (inside a <script> element), style (inside <style>) or text (HTML
# text, escaped here).
#   cmake -DTEMPLATE=index.html -DPARTS="QUELVANTA_PROGRAM=script:quelvanta.js|..." \
#         -DOUTPUT=quelvanta.html -P inline_page.cmake
file(READ "${TEMPLATE}" page)
string(REPLACE "|" ";" parts "${PARTS}")
foreach(part IN LISTS parts)
  if(NOT part MATCHES "^([A-Z_]+)=(script|style|text):(.+)$")
    message(FATAL_ERROR "a part is NAME=script|style|text:FILE, not \"${part}\"")
  endif()
  set(name "${CMAKE_MATCH_1}")
  set(kind "${CMAKE_MATCH_2}")
  set(path "${CMAKE_MATCH_3}")
  file(READ "${path}" content)
  # Inside a <script> or <style> element the HTML parser ends it at its end tag, and treats
  # "<!--" in a script specially, whatever the script or the style means by them.
  string(TOLOWER "${content}" lowered)
  if(kind STREQUAL "script")
    set(breaking "</script" "<!--")
  elseif(kind STREQUAL "style")
    set(breaking "</style")
  else()
    set(breaking)
    string(REPLACE "&" "&amp;" content "${content}")
    string(REPLACE "<" "&lt;" content "${content}")
  endif()
  foreach(text IN LISTS breaking)
    string(FIND "${lowered}" "${text}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${path} holds \"${text}\" at ${at}: it cannot be put inside the page as it is")
    endif()
  endforeach()
  string(FIND "${page}" "@${name}@" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${TEMPLATE} has no @${name}@ line")
  endif()
  string(REPLACE "@${name}@" "${content}" page "${page}")
endforeach()
file(WRITE "${OUTPUT}" "${page}")
