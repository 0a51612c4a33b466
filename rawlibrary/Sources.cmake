# kelvaro_raw's sources, for the library and for the fuzz build, which
# compiles them in, instrumented like the rest.
set(KELVARO_RAW_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/KelvaroRaw.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ByteSpanFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LastReason.cpp)
