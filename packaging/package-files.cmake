# Makes the package's generated files in OUTPUT_DIR from the source tree SOURCE_DIR:
#   quelvanta.6.gz  the manual page with the version in its heading, compressed as Debian
#                   wants (gzip -9n: no name, no time)
#   copyright       the machine-readable copyright file, with the licence text of LICENSE
#   changelog.gz    CHANGELOG.md in the form of a Debian changelog, whose latest entry
#                   must be VERSION (the project's version); MAINTAINER signs every entry
# cmake -DSOURCE_DIR=... -DOUTPUT_DIR=... -DVERSION=... -DMAINTAINER=... -P package-files.cmake
cmake_minimum_required(VERSION 3.18)
file(MAKE_DIRECTORY ${OUTPUT_DIR})

function(gzip_to input output)
  execute_process(COMMAND gzip -9n -c INPUT_FILE ${input} OUTPUT_FILE ${output}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip of ${input} failed: ${status}")
  endif()
endfunction()

# The page's heading gets the version, which lives in the project alone.
file(READ ${SOURCE_DIR}/docs/quelvanta.6 page)
string(REGEX REPLACE "^(\\.TH QUELVANTA 6 [0-9-]+) Quelvanta " "\\1 \"Quelvanta ${VERSION}\" "
  versioned_page "${page}")
if(versioned_page STREQUAL page)
  message(FATAL_ERROR "docs/quelvanta.6 does not start with '.TH QUELVANTA 6 <date> Quelvanta'")
endif()
file(WRITE ${OUTPUT_DIR}/quelvanta.6 "${versioned_page}")
gzip_to(${OUTPUT_DIR}/quelvanta.6 ${OUTPUT_DIR}/quelvanta.6.gz)

# copyright: the holder from LICENSE's Copyright line, the text from "Permission" on.
file(STRINGS ${SOURCE_DIR}/LICENSE license_lines)
set(holder "")
set(text "")
set(in_text FALSE)
foreach(line IN LISTS license_lines)
  if(line MATCHES "^Copyright \\(c\\) (.+)$")
    set(holder "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^Permission")
    set(in_text TRUE)
  endif()
  if(in_text)
    if(line STREQUAL "")
      string(APPEND text " .\n")
    else()
      string(APPEND text " ${line}\n")
    endif()
  endif()
endforeach()
if(holder STREQUAL "" OR text STREQUAL "")
  message(FATAL_ERROR "LICENSE has no Copyright line or no licence text")
endif()
file(WRITE ${OUTPUT_DIR}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: Quelvanta\n\n"
  "Files: *\nCopyright: ${holder}\nLicense: Expat\n${text}")

# changelog: each "## [version] - YYYY-MM-DD" heading of CHANGELOG.md becomes an entry, its
# "### Kind" headings lines of their own, its list items Debian's "  * " items.
file(STRINGS ${SOURCE_DIR}/CHANGELOG.md changelog_lines)
set(entries "")
set(entry "")
set(first_version "")
macro(close_entry)
  if(NOT entry STREQUAL "")
    string(APPEND entries "${entry}\n -- ${MAINTAINER}  ${entry_date}\n\n")
    set(entry "")
  endif()
endmacro()
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^## ")
    close_entry()
    set(in_entry FALSE)
    if(line MATCHES "^## \\[([0-9][^]]*)\\] - ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
      set(in_entry TRUE)
      if(first_version STREQUAL "")
        set(first_version "${CMAKE_MATCH_1}")
      endif()
      set(version "${CMAKE_MATCH_1}")
      execute_process(COMMAND date -u -R -d "${CMAKE_MATCH_2} 00:00:00"
        OUTPUT_VARIABLE entry_date OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "CHANGELOG.md: no date in '${line}'")
      endif()
      set(entry "quelvanta (${version}) unstable; urgency=medium\n\n")
    endif()
  elseif(in_entry)
    if(line MATCHES "^### (.+)$")
      string(APPEND entry "  ${CMAKE_MATCH_1}:\n")
    elseif(line MATCHES "^- (.+)$")
      string(APPEND entry "  * ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^  +(.+)$")
      string(APPEND entry "    ${CMAKE_MATCH_1}\n")
    endif()
  endif()
endforeach()
close_entry()
if(NOT first_version STREQUAL VERSION)
  message(FATAL_ERROR "CHANGELOG.md's latest entry is '${first_version}', the project's version is ${VERSION}")
endif()
string(REGEX REPLACE "\n\n$" "\n" entries "${entries}")
file(WRITE ${OUTPUT_DIR}/changelog "${entries}")
gzip_to(${OUTPUT_DIR}/changelog ${OUTPUT_DIR}/changelog.gz)
