# The portable core for 32-bit x86 Linux, with the floating-point code
# generation and optimisation of the shipped 32-bit Windows build: mingw's
# i686 compiler defaults to -march=pentiumpro and x87 arithmetic. Run by
# scripts/run32, natively where the kernel takes 32-bit programs, through
# qemu-i386 where it refuses them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
# 64-bit file offsets, sizes and inode numbers: without them a 32-bit
# program's stat and readdir fail (EOVERFLOW) on a file system with large
# inode numbers, and on files past 2 GiB.
set(CMAKE_C_FLAGS_INIT "-m32 -march=pentiumpro -mfpmath=387 -D_FILE_OFFSET_BITS=64")
set(CMAKE_CXX_FLAGS_INIT "-m32 -march=pentiumpro -mfpmath=387 -D_FILE_OFFSET_BITS=64")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
# Libraries (zlib) from Debian's i386 packages.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/run32)
