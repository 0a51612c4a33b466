# kelvaro-raw pack's decoder: the machine's stb_image.h with the mend of
# tools/kelvaro-raw/stb_image-bit-reader.patch, written into the build tree as
# stb_image_hardened.h. Every build (host, Windows, fuzzer) compiles this one
# text, so the Linux and Windows tools decode a file to the same bytes. A
# header the patch doesn't fit stops the configuration: the mend must be
# looked at again for another stb version.
set(KELVARO_STB_PATCH ${PROJECT_SOURCE_DIR}/tools/kelvaro-raw/stb_image-bit-reader.patch)
set(STB_IMAGE_HARDENED_DIR ${PROJECT_BINARY_DIR}/third-party/stb-image)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KELVARO_STB_PATCH}
                                                                ${STB_INCLUDE_DIR}/stb_image.h)

find_program(KELVARO_PATCH_PROGRAM patch REQUIRED)
file(MAKE_DIRECTORY ${STB_IMAGE_HARDENED_DIR})
set(patched ${STB_IMAGE_HARDENED_DIR}/stb_image_hardened.h.new)
execute_process(
  COMMAND ${KELVARO_PATCH_PROGRAM} --silent --force --no-backup-if-mismatch --reject-file=-
          --output=${patched} ${STB_INCLUDE_DIR}/stb_image.h ${KELVARO_STB_PATCH}
  RESULT_VARIABLE patch_status OUTPUT_VARIABLE patch_output ERROR_VARIABLE patch_output)
if(NOT patch_status EQUAL 0)
  message(FATAL_ERROR "${STB_INCLUDE_DIR}/stb_image.h is not the stb_image that "
                      "${KELVARO_STB_PATCH} mends:\n${patch_output}")
endif()
# Rewritten only when it changed, so that a new configuration rebuilds nothing.
configure_file(${patched} ${STB_IMAGE_HARDENED_DIR}/stb_image_hardened.h COPYONLY)
file(REMOVE ${patched})
