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


# The same bytes from the same source, wherever and whenever it is built:
# no build folder in the objects (__FILE__, the line tables' names, which
# then name the sources as the tree does), and the linker's time the
# commit's: GNU ld writes SOURCE_DATE_EPOCH into a PE file's header, which
# the launcher sets for every link, from the environment's if given, or
# else the commit's as it was when the tree was configured.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(KELVARO_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE KELVARO_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET)
  if(NOT KELVARO_SOURCE_DATE_EPOCH)
    set(KELVARO_SOURCE_DATE_EPOCH 0)
  endif()
endif()
if(WIN32)
  foreach(lang C CXX)
    set(CMAKE_${lang}_LINKER_LAUNCHER
        ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${KELVARO_SOURCE_DATE_EPOCH})
  endforeach()
endif()
