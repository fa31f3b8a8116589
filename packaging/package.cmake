# What the Debian package installs from a build of the program: the program, its menu entry
# and icons, the manual page and the single-file page with its own entry. debian/ packs
# them, with the copyright file and the changelog of its own.
include(GNUInstallDirs)
set(packaging_dir ${CMAKE_SOURCE_DIR}/packaging)

# The manual page's heading names the version, which debian/changelog alone holds.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/quelvanta.6)
file(READ ${CMAKE_SOURCE_DIR}/docs/quelvanta.6 manual_page)
string(REGEX REPLACE "^(\\.TH QUELVANTA 6 [0-9-]+) Quelvanta " "\\1 \"Quelvanta ${PROJECT_VERSION}\" "
  versioned_page "${manual_page}")
if(versioned_page STREQUAL manual_page)
  message(FATAL_ERROR "docs/quelvanta.6 does not start with '.TH QUELVANTA 6 <date> Quelvanta'")
endif()
file(WRITE ${CMAKE_BINARY_DIR}/quelvanta.6 "${versioned_page}")

install(TARGETS quelvanta RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${packaging_dir}/quelvanta.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${packaging_dir}/icons/quelvanta-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME quelvanta.png)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/quelvanta.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The single-file page with a menu entry that opens it in the browser: the committed copy in
# docs/ when there is one, or the page a build of web/ made (the package build's).
set(page_default "")
if(EXISTS ${CMAKE_SOURCE_DIR}/docs/quelvanta.html)
  set(page_default ${CMAKE_SOURCE_DIR}/docs/quelvanta.html)
endif()
set(QUELVANTA_PAGE "${page_default}" CACHE FILEPATH "The single-file page to install, if any")
if(QUELVANTA_PAGE)
  install(FILES ${QUELVANTA_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/quelvanta)
  install(FILES ${packaging_dir}/quelvanta-page.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()
