# Writes the one-file page: the page's HTML (TEMPLATE) with the program's script (PROGRAM) in
# place of the line @QUELVANTA_PROGRAM@, into OUTPUT.
#   cmake -DTEMPLATE=index.html -DPROGRAM=quelvanta.js -DOUTPUT=quelvanta.html -P inline_page.cmake
file(READ "${TEMPLATE}" page)
file(READ "${PROGRAM}" program)
# Inside a <script> element the HTML parser ends the script at "</script" and treats "<!--"
# specially, whatever the JavaScript means by them.
string(TOLOWER "${program}" lowered)
foreach(breaking "</script" "<!--")
  string(FIND "${lowered}" "${breaking}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} holds \"${breaking}\" at ${at}: it cannot be put inside the page as it is")
  endif()
endforeach()
string(FIND "${page}" "@QUELVANTA_PROGRAM@" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${TEMPLATE} has no @QUELVANTA_PROGRAM@ line")
endif()
string(REPLACE "@QUELVANTA_PROGRAM@" "${program}" page "${page}")
file(WRITE "${OUTPUT}" "${page}")
