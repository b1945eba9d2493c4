# The layers of docs/layers.txt as libraries: each layer under src/ becomes a static
# library furrow_NAME that links the libraries of the layers it uses. A layer's
# include root holds links to its own places only (build/DIR/layers/NAME/...), so a
# file sees the headers of its layer and of the layers it uses, through them, and
# no others: `#include "platform/gl/SceneRenderer.h"` in gameplay does not compile.

set(FURROW_LAYER_TABLE ${PROJECT_SOURCE_DIR}/docs/layers.txt)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${FURROW_LAYER_TABLE})

# Reads the table into FURROW_LAYERS and, per layer, FURROW_LAYER_<name>_PLACES and _USES.
function(furrow_read_layers)
  file(STRINGS ${FURROW_LAYER_TABLE} _lines REGEX "^[a-z]")
  set(_names)
  foreach(_line IN LISTS _lines)
    string(REGEX REPLACE "[ \t]*#.*$" "" _line "${_line}")  # a comment after the arrows
    if(NOT _line MATCHES "^([a-z_]+)[ \t]+([^>]*)->(.*)$")
      message(FATAL_ERROR "${FURROW_LAYER_TABLE}: not a layer line (NAME PLACES... -> USES...): ${_line}")
    endif()
    set(_name ${CMAKE_MATCH_1})
    separate_arguments(_places UNIX_COMMAND "${CMAKE_MATCH_2}")
    separate_arguments(_uses UNIX_COMMAND "${CMAKE_MATCH_3}")
    list(APPEND _names ${_name})
    set(FURROW_LAYER_${_name}_PLACES ${_places} PARENT_SCOPE)
    set(FURROW_LAYER_${_name}_USES ${_uses} PARENT_SCOPE)
  endforeach()
  set(FURROW_LAYERS ${_names} PARENT_SCOPE)
endfunction()

# Links `target` to the libraries of the layers `layer` uses.
function(furrow_link_layer_uses target layer)
  foreach(_use IN LISTS FURROW_LAYER_${layer}_USES)
    target_link_libraries(${target} PUBLIC furrow_${_use})
  endforeach()
endfunction()

# Makes furrow_NAME for every layer whose places are under src/, in the table's order
# (a layer uses only layers above it in the table, so no library links a circle).
function(furrow_add_layer_libraries)
  # Files named on their own belong to their layer, not to the folder that holds them.
  set(_single_files)
  foreach(_name IN LISTS FURROW_LAYERS)
    foreach(_place IN LISTS FURROW_LAYER_${_name}_PLACES)
      if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${_place})
        list(APPEND _single_files ${PROJECT_SOURCE_DIR}/${_place})
      endif()
    endforeach()
  endforeach()

  # Made afresh, so that a place the table no longer names is gone (the links go, not what they name).
  file(REMOVE_RECURSE ${PROJECT_BINARY_DIR}/layers)
  set(_defined)
  foreach(_name IN LISTS FURROW_LAYERS)
    set(_root ${PROJECT_BINARY_DIR}/layers/${_name})
    set(_sources)
    set(_in_src FALSE)
    foreach(_place IN LISTS FURROW_LAYER_${_name}_PLACES)
      if(NOT _place MATCHES "^src/(.+)$")
        continue()
      endif()
      set(_in_src TRUE)
      set(_path ${PROJECT_SOURCE_DIR}/${_place})
      if(NOT EXISTS ${_path})
        continue()  # a place the layer may grow into
      endif()
      set(_link ${_root}/${CMAKE_MATCH_1})
      get_filename_component(_link_dir ${_link} DIRECTORY)
      file(MAKE_DIRECTORY ${_link_dir})
      file(CREATE_LINK ${_path} ${_link} SYMBOLIC)
      if(IS_DIRECTORY ${_path})
        file(GLOB_RECURSE _found CONFIGURE_DEPENDS ${_path}/*.cpp)
        if(_single_files)
          list(REMOVE_ITEM _found ${_single_files})
        endif()
        list(APPEND _sources ${_found})
      elseif(_path MATCHES "\\.cpp$")
        list(APPEND _sources ${_path})
      endif()
    endforeach()
    if(NOT _in_src)
      continue()
    endif()
    foreach(_use IN LISTS FURROW_LAYER_${_name}_USES)
      if(NOT _use IN_LIST _defined)
        message(FATAL_ERROR "${FURROW_LAYER_TABLE}: layer ${_name} uses ${_use}, which is not a layer above it")
      endif()
    endforeach()
    add_library(furrow_${_name} STATIC ${_sources})
    target_include_directories(furrow_${_name} PUBLIC ${_root})
    furrow_link_layer_uses(furrow_${_name} ${_name})
    furrow_warnings(furrow_${_name})
    list(APPEND _defined ${_name})
  endforeach()
  set(FURROW_LAYER_LIBRARIES ${_defined} PARENT_SCOPE)
endfunction()

furrow_read_layers()
