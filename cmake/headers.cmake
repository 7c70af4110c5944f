# Every header of the tree compiles on its own: for each, a source that
# includes it, twice (the second include must add nothing), built with the
# unit tests. A header that leans on what its includer brought in first
# stops the build. The other system's folder of platform/ is left out, and
# the headers that name GoogleTest find it through txt2_testing.
file(GLOB_RECURSE txt2_headers RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/strings/*.h ${CMAKE_SOURCE_DIR}/platform/*.h
     ${CMAKE_SOURCE_DIR}/text/*.h ${CMAKE_SOURCE_DIR}/dialogue/*.h
     ${CMAKE_SOURCE_DIR}/comgen/*.h ${CMAKE_SOURCE_DIR}/lineconv/*.h
     ${CMAKE_SOURCE_DIR}/programs/*.h)
set(txt2_header_sources)
foreach(header ${txt2_headers})
  if(header MATCHES "^platform/(posix|win32)/" AND NOT header MATCHES "^platform/${TXT2_SYSTEM}/")
    continue()
  endif()
  set(source ${CMAKE_BINARY_DIR}/headers/${header}.cpp)
  # Written when the build system is generated, and only when it changes.
  file(GENERATE OUTPUT ${source} CONTENT "#include \"${header}\"\n#include \"${header}\"\n")
  list(APPEND txt2_header_sources ${source})
endforeach()
set_source_files_properties(${txt2_header_sources} PROPERTIES GENERATED TRUE)
add_library(txt2_headers OBJECT ${txt2_header_sources})
target_link_libraries(txt2_headers PRIVATE txt2_testing)
