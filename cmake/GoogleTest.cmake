# GoogleTest: Debian's build on the host; for Windows, Debian's googletest
# sources compiled with the cross compiler.
if(CMAKE_CROSSCOMPILING)
  set(KELVARO_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "googletest sources")
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${KELVARO_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# One test program: discovered case by case on the host; under Wine and
# the 32-bit emulator run as one test (every start costs time, and the
# program reports each case).
function(kelvaro_add_gtest name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock)
  if(WIN32)
    # Each Wine prefix has a TEMP of its own.
    add_test(NAME ${name} COMMAND ${name})
    return()
  endif()
  # A scratch folder of this build's own: the host's, the sanitizers' and
  # the 32-bit builds run their tests side by side, under the same names.
  set(scratch ${CMAKE_BINARY_DIR}/test-scratch)
  file(MAKE_DIRECTORY ${scratch})
  set(environment "TEST_TMPDIR=${scratch};TMPDIR=${scratch}")
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${environment}")
  endif()
endfunction()
