# Fails, saying how to bring it up to date, when the committed page is not the built one.
#   cmake -DBUILT=build/.../page/quelvanta.html -DCOMMITTED=docs/quelvanta.html -P check_page_file.cmake
if(NOT EXISTS "${COMMITTED}")
  message(FATAL_ERROR "${COMMITTED} is missing: write it with scripts/make-web-page and commit it")
endif()
file(SHA256 "${BUILT}" built)
file(SHA256 "${COMMITTED}" committed)
if(NOT built STREQUAL committed)
  file(SIZE "${BUILT}" built_size)
  file(SIZE "${COMMITTED}" committed_size)
  message(FATAL_ERROR "${COMMITTED} (${committed_size} bytes) is not what the sources build "
                      "(${BUILT}, ${built_size} bytes): write it anew with scripts/make-web-page and commit it")
endif()
message(STATUS "${COMMITTED} is the page these sources build (sha256 ${built})")
