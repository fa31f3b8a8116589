# Read by cpack before it packs a cross-built tree: dpkg-shlibdeps, which cpack runs,
# takes the host architecture from the environment.
set(ENV{DEB_HOST_ARCH} "${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}")
