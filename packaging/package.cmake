# What the Debian package installs, and CPack's DEB generator that packs it: the program,
# its menu entry and icons, the manual page, the copyright file and the changelog. The
# generated files (gzipped manual page and changelog, the copyright file made from LICENSE)
# are built with the program, so `cpack` in any build tree of the program makes the package.

set(QUELVANTA_MAINTAINER "The Quelvanta developers <quelvanta@example.org>" CACHE STRING
  "Maintainer field of the Debian packages and of their changelog")

set(packaging_dir ${CMAKE_SOURCE_DIR}/packaging)
set(package_files_dir ${CMAKE_BINARY_DIR}/package-files)
set(package_files
  ${package_files_dir}/quelvanta.6.gz
  ${package_files_dir}/copyright
  ${package_files_dir}/changelog.gz
)
add_custom_command(OUTPUT ${package_files}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DOUTPUT_DIR=${package_files_dir}
    -DVERSION=${PROJECT_VERSION} "-DMAINTAINER=${QUELVANTA_MAINTAINER}"
    -P ${packaging_dir}/package-files.cmake
  DEPENDS ${packaging_dir}/package-files.cmake ${CMAKE_SOURCE_DIR}/docs/quelvanta.6
    ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_SOURCE_DIR}/LICENSE
  COMMENT "Manual page, copyright file and changelog for the package"
  VERBATIM)
add_custom_target(quelvanta_package_files ALL DEPENDS ${package_files})

# Directories the install creates get these modes whatever the umask of the build.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS quelvanta RUNTIME DESTINATION bin)
install(FILES ${packaging_dir}/quelvanta.desktop DESTINATION share/applications)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${packaging_dir}/icons/quelvanta-${size}.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME quelvanta.png)
endforeach()
install(FILES ${package_files_dir}/quelvanta.6.gz DESTINATION share/man/man6)
install(FILES ${package_files_dir}/copyright ${package_files_dir}/changelog.gz
  DESTINATION share/doc/quelvanta)

# The single-file page, once the source tree has it, with a menu entry that opens it in
# the browser. Adding the file to docs/ reconfigures the build, so the next package has it.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs)
if(EXISTS ${CMAKE_SOURCE_DIR}/docs/quelvanta.html)
  install(FILES ${CMAKE_SOURCE_DIR}/docs/quelvanta.html DESTINATION share/quelvanta)
  install(FILES ${packaging_dir}/quelvanta-page.desktop DESTINATION share/applications)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quelvanta)
set(CPACK_PACKAGE_VENDOR "The Quelvanta developers")
set(CPACK_PACKAGE_CONTACT "${QUELVANTA_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/cpack)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "noise-activated motion of particles in Gaussian wells")
# cpack puts the summary first: the text that follows is the extended description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quelvanta teaches noise-activated motion. Particles sit in a row of Gaussian
potential wells and move by overdamped Langevin dynamics; single keys change
the noise, the depth of the wells, their irregularity, the number of
particles and the number of wells, and the window shows at once what the
particles do: the potential curve, the particles riding on it, a histogram of
their separations and the ratio of noise to barrier.
.
The program starts in the console with a Spanish introduction and opens its
window once a character and Enter have been typed.")
# Depends comes from the libraries the binary links, through dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
if(CMAKE_CROSSCOMPILING)
  if(NOT CMAKE_SYSTEM_PROCESSOR STREQUAL aarch64)
    message(FATAL_ERROR "no Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  # dpkg-shlibdeps looks for the libraries of the package's architecture, in the multiarch
  # folders and dpkg's database, only when told that the host architecture is arm64.
  set(CPACK_PROJECT_CONFIG_FILE ${packaging_dir}/cross-shlibdeps.cmake)
endif()
include(CPack)
