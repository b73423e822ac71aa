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
  _qualon_autogen_on_new_sources(${target})
endfunction()

# moc and uic run again when a file they read last time changes; Ninja knows no other
# reason. A header or form added to a folder (taken in by a CONFIGURE_DEPENDS glob) would
# therefore not make them run, and the build would not link the new class ("undefined
# reference to vtable") or find its "ui_*.h"; a removed one would stay in the generated
# moc file. So when a target's list of sources differs from that of the last configuration,
# its autogen stamp goes and they run at the next build.
function(_qualon_autogen_on_new_sources target)
  get_target_property(sources ${target} SOURCES)
  string(SHA1 digest "${sources}")
  set(record ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.sources.sha1)
  set(former "")
  if(EXISTS ${record})
    file(READ ${record} former)
  endif()
  if(NOT former STREQUAL digest)
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    file(WRITE ${record} "${digest}")
  endif()
endfunction()

# The sources of a library: every .cpp and .h below the current folder, sub-folders
# included (so that a class or a sub-folder added later needs no change here), less the
# files in EXCLUDE (paths relative to the folder).
function(_qualon_folder_sources out)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(file ${ARGN})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# qualon_add_library(name [SHARED|STATIC|OBJECT] [SOURCES ...] [EXCLUDE ...] [LIBS ...]
#                    [PRIVATE_LIBS ...] [EXPORT_DEFINE macro])
# A library of ours, SHARED unless said otherwise. Without SOURCES it is every source
# below the current folder (less EXCLUDE). LIBS are public, PRIVATE_LIBS private (OpenCV
# stays inside the libraries that use it). A shared library is compiled with
# <NAME>_LIBRARY defined (or EXPORT_DEFINE), which its global header turns into its
# export macro.
function(qualon_add_library name)
  cmake_parse_arguments(ARG "SHARED;STATIC;OBJECT" "EXPORT_DEFINE" "SOURCES;EXCLUDE;LIBS;PRIVATE_LIBS" ${ARGN})
  set(kind SHARED)
  foreach(k STATIC OBJECT)
    if(ARG_${k})
      set(kind ${k})
    endif()
  endforeach()
  if(NOT ARG_SOURCES)
    _qualon_folder_sources(ARG_SOURCES ${ARG_EXCLUDE})
  endif()
  add_library(${name} ${kind} ${ARG_SOURCES})
  qualon_target_defaults(${name})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  if(ARG_PRIVATE_LIBS)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_LIBS})
  endif()
  if(kind STREQUAL "SHARED")
    if(NOT ARG_EXPORT_DEFINE)
      string(TOUPPER ${name}_LIBRARY ARG_EXPORT_DEFINE)
    endif()
    target_compile_definitions(${name} PRIVATE ${ARG_EXPORT_DEFINE})
  endif()
endfunction()

# What lets a plug-in really unload, so that its registrations go with it:
#  - GCC makes inline statics (every moc-generated class has some) STB_GNU_UNIQUE, and a
#    library holding such symbols is never unmapped;
#  - a library loaded as the plug-in's dependency (one the host has not loaded yet) binds
#    its weak template and inline symbols to the plug-in's copies, which ties the
#    plug-in's lifetime to its own. Hidden visibility keeps everything but the entry
#    points (and the classes a shared plug-in exports on purpose) to the plug-in itself;
#    its classes are reached through the factories, never by symbol.
function(_qualon_plugin_flags target)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fno-gnu-unique)
  endif()
endfunction()

# qualon_add_plugin(name [SHARED] [ENTRY file] [SOURCES ...] [EXCLUDE ...] [LIBS ...]
#                   [EXPORT_DEFINE macro])
# A plug-in, built into the plug-in folder that the plug-in loader searches. A MODULE
# unless SHARED (a plug-in that another plug-in links, as qualondemo links qualon).
# Sources as for qualon_add_library. ENTRY names the file with the entry points
# (JIV_PLUGIN): every other source is compiled once into the object library
# <name>_objects, which tests link to construct the classes directly (and to fill a
# registration table of their own); the plug-in is those objects plus ENTRY.
function(qualon_add_plugin name)
  cmake_parse_arguments(ARG "SHARED" "ENTRY;EXPORT_DEFINE" "SOURCES;EXCLUDE;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    _qualon_folder_sources(ARG_SOURCES ${ARG_EXCLUDE})
  endif()
  set(kind MODULE)
  if(ARG_SHARED)
    set(kind SHARED)
  endif()
  if(ARG_ENTRY)
    list(REMOVE_ITEM ARG_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_ENTRY})
    add_library(${name}_objects OBJECT ${ARG_SOURCES})
    qualon_target_defaults(${name}_objects)
    target_link_libraries(${name}_objects PUBLIC ${ARG_LIBS})
    _qualon_plugin_flags(${name}_objects)
    add_library(${name} ${kind} ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_ENTRY})
    target_link_libraries(${name} PRIVATE ${name}_objects)
  else()
    add_library(${name} ${kind} ${ARG_SOURCES})
  endif()
  qualon_target_defaults(${name})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  _qualon_plugin_flags(${name})
  if(ARG_EXPORT_DEFINE)
    target_compile_definitions(${name} PRIVATE ${ARG_EXPORT_DEFINE})
  endif()
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${QUALON_PLUGIN_DIR} PREFIX "lib")
endfunction()

# qualon_add_translations(target)
# The target's translations, "<folder>/translations/<module>_<code>.ts", built by lrelease
# into "translations" beside the programs, where TarnApplication::setLanguage() installs
# every "*_<code>.qm" of the chosen language. The target joins the global property
# QUALON_TRANSLATED_TARGETS, so that a test can build every "<target>_lrelease" first.
function(qualon_add_translations target)
  find_package(Qt6 REQUIRED COMPONENTS LinguistTools)
  file(GLOB ts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/translations/*.ts)
  set_source_files_properties(${ts} PROPERTIES OUTPUT_LOCATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/translations)
  qt_add_lrelease(${target} TS_FILES ${ts} QM_FILES_OUTPUT_VARIABLE qm)
  set_property(GLOBAL APPEND PROPERTY QUALON_TRANSLATED_TARGETS ${target})
endfunction()

# Options shared by tests and benchmarks:
#   PLUGINS  plug-ins the program loads by name: built first, and the libraries it links
#            are kept (--no-as-needed) although it uses none of their symbols, so that
#            they are loaded before the plug-ins, as in a host. A library that only came
#            in with a plug-in could bind its weak symbols to the plug-in's copies, and the
#            plug-in could then never be unloaded.
#   OPENCV   the program calls OpenCV itself (the reference pipeline of bench/image).
function(_qualon_program_options target)
  cmake_parse_arguments(ARG "OPENCV" "" "PLUGINS" ${ARGN})
  if(ARG_PLUGINS)
    target_link_options(${target} PRIVATE -Wl,--no-as-needed)
    foreach(plugin ${ARG_PLUGINS})
      if(TARGET ${plugin})
        add_dependencies(${target} ${plugin})
      endif()
    endforeach()
  endif()
  if(ARG_OPENCV)
    target_include_directories(${target} SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
    target_link_libraries(${target} PRIVATE ${OpenCV_LIBS})
  endif()
endfunction()

# qualon_add_test(name SOURCES ... [LIBS ...] [PLUGINS ...] [OPENCV] [SANITIZE] [THREAD]
#                 [TIMEOUT s] [ENVIRONMENT var=value ...])
# A Qt Test executable run by CTest on the offscreen platform, linking the test support
# (qualon_testsupport: servers, the test clock) and LIBS:
# a library, or a plug-in's object library (<plugin>_objects) to construct its classes
# directly, never a plug-in's sources listed by hand. PLUGINS and OPENCV as above. Tests
# marked SANITIZE are also built and run by the address/undefined-behaviour build;
# THREAD ones by the thread-sanitizer build (its options and the one suppression file,
# scripts/tsan.supp, come from the environment scripts/test.sh sets). In a sanitizer build
# the other tests are not built at all.
function(qualon_add_test name)
  cmake_parse_arguments(ARG "SANITIZE;THREAD;OPENCV" "TIMEOUT" "SOURCES;LIBS;LABELS;PLUGINS;ENVIRONMENT" ${ARGN})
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
  target_link_libraries(${name} PRIVATE Qt6::Test qualon_testsupport ${ARG_LIBS})
  set(options PLUGINS ${ARG_PLUGINS})
  if(ARG_OPENCV)
    list(APPEND options OPENCV)
  endif()
  _qualon_program_options(${name} ${options})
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
  set(environment "QT_QPA_PLATFORM=offscreen;QUALON_SOURCE_DIR=${CMAKE_SOURCE_DIR};QUALON_BUILD_DIR=${CMAKE_BINARY_DIR}")
  list(APPEND environment ${ARG_ENVIRONMENT})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${environment}"
    TIMEOUT ${ARG_TIMEOUT}
    LABELS "${labels}")
endfunction()

# qualon_add_benchmark(name SOURCES ... [LIBS ...] [PLUGINS ...] [OPENCV])
function(qualon_add_benchmark name)
  cmake_parse_arguments(ARG "OPENCV" "" "SOURCES;LIBS;PLUGINS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  qualon_target_defaults(${name})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBS})
  set(options PLUGINS ${ARG_PLUGINS})
  if(ARG_OPENCV)
    list(APPEND options OPENCV)
  endif()
  _qualon_program_options(${name} ${options})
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
