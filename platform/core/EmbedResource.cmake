# Embedding files and version records into a module; read back through
# platform/resource.h. Functions are global, so every folder may call them.

set(ZROCR_EMBED_TEMPLATE_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "")

# zrocr_embed_resource(TARGET TYPE NAME FILE): the FILE's bytes become resource
# NAME of type TYPE in TARGET. A FILE produced by a custom command of another
# folder needs add_dependencies(TARGET that-command's-target).
function(zrocr_embed_resource target type name file)
  # An archive member that nothing references is left out by the linker, and the
  # resource with it: only programs and shared libraries can carry resources.
  get_target_property(kind ${target} TYPE)
  if(NOT kind MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
    message(FATAL_ERROR "zrocr_embed_resource: ${target} is a ${kind}; embed into the program or shared library")
  endif()
  get_filename_component(file "${file}" ABSOLUTE)
  string(MAKE_C_IDENTIFIER "zrocr_resource_${target}_${type}_${name}" symbol)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/zrocr_resources/${symbol}.cpp)
  if(type MATCHES "^[0-9]+$")
    set(type_key "#${type}")
  else()
    string(TOUPPER "${type}" type_key)
  endif()
  if(name MATCHES "^[0-9]+$")
    set(name_key "#${name}")
  else()
    string(TOUPPER "${name}" name_key)
  endif()
  set(ZROCR_RESOURCE_SYMBOL ${symbol})
  set(ZROCR_RESOURCE_FILE ${file})
  set(ZROCR_RESOURCE_TYPE ${type_key})
  set(ZROCR_RESOURCE_NAME ${name_key})
  configure_file(${ZROCR_EMBED_TEMPLATE_DIR}/EmbeddedResource.cpp.in ${source} @ONLY)
  set_source_files_properties(${source} PROPERTIES OBJECT_DEPENDS ${file})
  target_sources(${target} PRIVATE ${source})
  target_link_libraries(${target} PRIVATE zrplatform)
endfunction()

# zrocr_embed_version(TARGET VERSION a.b.c.d [STRINGS key value ...]): the version
# record GetFileVersionInfo reads. FileVersion and ProductVersion default to VERSION.
function(zrocr_embed_version target)
  cmake_parse_arguments(ARG "" "VERSION" "STRINGS" ${ARGN})
  set(record "FIXED ${ARG_VERSION}\n")
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "EXECUTABLE")
    string(APPEND record "TYPE 1\n")
  else()
    string(APPEND record "TYPE 2\n")
  endif()
  set(strings ${ARG_STRINGS})
  list(APPEND strings FileVersion ${ARG_VERSION} ProductVersion ${ARG_VERSION})
  set(seen "")
  while(strings)
    list(POP_FRONT strings key value)
    if(NOT key IN_LIST seen)
      list(APPEND seen ${key})
      string(APPEND record "${key}=${value}\n")
    endif()
  endwhile()
  # The record becomes a C string literal.
  string(REPLACE "\\" "\\\\" record "${record}")
  string(REPLACE "\"" "\\\"" record "${record}")
  string(REPLACE "\n" "\\n" record "${record}")
  set(ZROCR_VERSION_RECORD "${record}")
  string(MAKE_C_IDENTIFIER "zrocr_version_${target}" symbol)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/zrocr_resources/${symbol}.cpp)
  configure_file(${ZROCR_EMBED_TEMPLATE_DIR}/VersionRecord.cpp.in ${source} @ONLY)
  target_sources(${target} PRIVATE ${source})
endfunction()
