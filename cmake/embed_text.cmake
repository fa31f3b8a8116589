# quelvanta_embed_text(INPUT OUTPUT NAME): writes OUTPUT, a header that defines the char array
# NAME with the bytes of INPUT and no terminating NUL added, so that a text kept in a file of
# its own (read as it is by the checks that compare with it) is the program's, byte for byte.
function(quelvanta_embed_text input output name)
  file(READ "${input}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1', " bytes "${hex}")
  set(content "#pragma once\n// Made by the build from ${input}; edit that file instead.\n")
  string(APPEND content "inline constexpr char ${name}[${size}] = {${bytes}};\n")
  # Written only when it changes, so that an unchanged text rebuilds nothing.
  if(EXISTS "${output}")
    file(READ "${output}" old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE "${output}" "${content}")
endfunction()
