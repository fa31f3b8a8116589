# Cross build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu, against the arm64
# libraries of Debian's multiarch (libc6:arm64, freeglut3-dev:arm64 ... in
# /usr/lib/aarch64-linux-gnu, headers shared in /usr/include).
#
# Every run of a target executable, test discovery at build time as well as CTest, goes
# through qemu-user without -L: the binary's own loader, /lib/ld-linux-aarch64.so.1, is
# then the multiarch one, and it loads the multiarch libc, libm and libstdc++ beside it.
# With -L /usr/aarch64-linux-gnu qemu would take the cross toolchain's loader instead and
# mix it with the multiarch libc that ld.so.cache names, and fork-based tests hang.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# The host's own libraries share /usr with the target's; never take one of them.
list(APPEND CMAKE_IGNORE_PATH /lib/x86_64-linux-gnu /usr/lib/x86_64-linux-gnu /lib64 /usr/lib64)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

find_program(QUELVANTA_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUELVANTA_QEMU_AARCH64})
