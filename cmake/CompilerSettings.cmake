# Warnings, static Windows executables and the sanitizer build.
add_compile_options(-Wall -Wextra)

if(WIN32)
  # No mingw runtime DLLs to ship: everything links into the executable.
  add_link_options(-static)
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0501)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "i.86")
    # 32-bit Windows promises only 4-byte stack alignment to window procedures
    # and threads; the vector kernels keep 16-byte values on the stack.
    add_compile_options(-mstackrealign)
  endif()
  # The Release build is tested and shipped: line tables let a crash's
  # address be named (addr2line), and scripts/dist keeps them apart from
  # the stripped executables it packages.
  add_compile_options($<$<CONFIG:Release>:-g1>)
endif()

if(KELVARO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(KELVARO_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

