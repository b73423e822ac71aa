# Helpers shared by every folder of the project.

set(QUALON_WARNINGS -Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Variant tables are declared in headers and defined once in the library that owns the
  # type; that is the design, not an oversight.
  list(APPEND QUALON_WARNINGS -Wno-undefined-var-template)
endif()
if(QUALON_WERROR)
  list(APPEND QUALON_WARNINGS -Werror)
endif()

if(QUALON_SANITIZE)
  string(REPLACE "," ";" _qualon_san "${QUALON_SANITIZE}")
  set(QUALON_SANITIZE_FLAGS "-fsanitize=${QUALON_SANITIZE}" -fno-omit-frame-pointer)
  if("undefined" IN_LIST _qualon_san)
    list(APPEND QUALON_SANITIZE_FLAGS -fno-sanitize-recover=undefined)
  endif()
  add_compile_options(${QUALON_SANITIZE_FLAGS})
  add_link_options(${QUALON_SANITIZE_FLAGS})
endif()

# Compile options of every target of ours. Project headers are included by their path from
# the top of the repository ("platform/keel/jivoperation.h", "base/storage/tarnimagestore.h");
# generated headers live in <build>/include.
function(qualon_target_defaults target)
  target_compile_options(${target} PRIVATE ${QUALON_WARNINGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/include)
endfunction()

# qualon_add_library(name SHARED|MODULE|STATIC|OBJECT SOURCES ... [LIBS ...] [PLUGIN])
# PLUGIN puts a module into the plug-in folder that the plug-in loader searches.
function(qualon_add_library name kind)
  cmake_parse_arguments(ARG "PLUGIN" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} ${kind} ${ARG_SOURCES})
  qualon_target_defaults(${name})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  if(ARG_PLUGIN)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${QUALON_PLUGIN_DIR} PREFIX "lib")
    # GCC marks moc's inline statics as unique symbols, and a library holding one is never
    # unmapped: its registrations would survive unloading.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -fno-gnu-unique)
    endif()
  endif()
endfunction()

# qualon_add_test(name SOURCES ... [LIBS ...] [LABELS ...] [SANITIZE] [TIMEOUT s])
# A Qt Test executable run by CTest on the offscreen platform. Tests marked SANITIZE
# are also built and run by the address/undefined-behaviour build; THREAD ones by the
# thread-sanitizer build. In a sanitizer build the other tests are not built at all.
function(qualon_add_test name)
  cmake_parse_arguments(ARG "SANITIZE;THREAD" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(QUALON_FUZZ)
    return() # the fuzz build runs only its fuzz targets
  endif()
  if(QUALON_SANITIZED_SUBSET)
    if(QUALON_SANITIZE MATCHES "thread")
      if(NOT ARG_THREAD)
        return()
      endif()
    elseif(NOT ARG_SANITIZE)
      return()
    endif()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  qualon_target_defaults(${name})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set(labels ${ARG_LABELS})
  if(ARG_SANITIZE)
    list(APPEND labels sanitize)
  endif()
  if(ARG_THREAD)
    list(APPEND labels thread)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUALON_SOURCE_DIR=${CMAKE_SOURCE_DIR};QUALON_BUILD_DIR=${CMAKE_BINARY_DIR}"
    TIMEOUT ${ARG_TIMEOUT}
    LABELS "${labels}")
endfunction()

# qualon_add_benchmark(name SOURCES ... [LIBS ...])
function(qualon_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  qualon_target_defaults(${name})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBS})
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt, in name order.
function(qualon_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
