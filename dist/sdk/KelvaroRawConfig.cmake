# find_package(KelvaroRaw) for the client kit's sdk folder on Windows, from
# Visual Studio or mingw-w64: KelvaroRaw::kelvaro_raw is the DLL of the
# build's architecture (x64 for 64-bit, x86 for 32-bit) with its import
# library and the kit's headers. Copy the DLL beside your program:
#   add_custom_command(TARGET app POST_BUILD COMMAND ${CMAKE_COMMAND} -E
#     copy_if_different $<TARGET_FILE:KelvaroRaw::kelvaro_raw> $<TARGET_FILE_DIR:app>)
get_filename_component(_kelvaro_raw_sdk "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(_kelvaro_raw_arch x64)
else()
  set(_kelvaro_raw_arch x86)
endif()
if(NOT TARGET KelvaroRaw::kelvaro_raw)
  add_library(KelvaroRaw::kelvaro_raw SHARED IMPORTED)
  set_target_properties(KelvaroRaw::kelvaro_raw PROPERTIES
    IMPORTED_LOCATION "${_kelvaro_raw_sdk}/lib/${_kelvaro_raw_arch}/kelvaro_raw.dll"
    IMPORTED_IMPLIB "${_kelvaro_raw_sdk}/lib/${_kelvaro_raw_arch}/kelvaro_raw.lib"
    INTERFACE_INCLUDE_DIRECTORIES "${_kelvaro_raw_sdk}/include")
endif()
unset(_kelvaro_raw_arch)
unset(_kelvaro_raw_sdk)
