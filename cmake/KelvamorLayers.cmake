# The layer rule, enforced by the build.
#
#   kelvamor_layer(<target> FOLDER <folder below src/>
#                  [USES <kelvamor libraries...>]
#                  [QT <Qt6 components...>]          # Qt used inside the layer only (support: Core)
#                  [PUBLIC_QT <Qt6 components...>]   # Qt types in the layer's own headers (Widgets layers)
#                  [INCLUDES <extra include folders...>])
#
# A layer sees its own headers and those of the layers it USES (and, through them, theirs), and
# nothing else: its include path is one folder of its own, ${CMAKE_BINARY_DIR}/layers/<target>/,
# holding links to exactly those folders of src/. Every include is written from src/ as before
# ("support/WideFiles.h"), so a header of a higher or unrelated layer ("cli/CliOptions.h" in
# compaction) is simply not found and the build fails. Qt's headers are found only where QT or
# PUBLIC_QT names them, so "#include <QString>" fails in compaction, cfb, localization and the CLI.
#
# The layers it USES are linked privately: a consumer gets their headers through the layer's own
# include folder (which holds them), never their compile settings; QT is private as well. PUBLIC_QT
# is for layers whose headers declare Qt classes (widgets): their users need Qt's headers too.
#
# Call it once per library or program (after add_library or add_executable) instead of target_include_directories and
# target_link_libraries for kelvamor's own libraries (other libraries may still be linked with
# target_link_libraries(<target> PRIVATE ...)). Layers must be defined before the layers that use
# them, in the order of src/CMakeLists.txt (so app/base is added there, before dialogs). The Qt
# layers as they are declared (labyrinth and the window library as they will be):
#
#   kelvamor_layer(kelvamor_controls FOLDER controls
#                  USES kelvamor_support kelvamor_localization kelvamor_runtime PUBLIC_QT Widgets)
#   kelvamor_layer(kelvamor_graphics FOLDER graphics USES kelvamor_support kelvamor_runtime PUBLIC_QT Gui)
#   kelvamor_layer(kelvamor_labyrinth FOLDER labyrinth
#                  USES kelvamor_support kelvamor_localization kelvamor_runtime PUBLIC_QT Widgets)
#   kelvamor_layer(kelvamor_appbase FOLDER app/base USES kelvamor_controls PUBLIC_QT Widgets)
#   kelvamor_layer(kelvamor_dialogs FOLDER dialogs
#                  USES kelvamor_appbase kelvamor_controls kelvamor_graphics PUBLIC_QT Widgets)
#   kelvamor_layer(kelvamor_app FOLDER app
#                  USES kelvamor_dialogs kelvamor_appbase kelvamor_controls kelvamor_graphics
#                       kelvamor_labyrinth kelvamor_compaction PUBLIC_QT Widgets)
#   kelvamor_layer(kelvamor FOLDER app USES kelvamor_app PUBLIC_QT Widgets)    # the executable
#
# A folder nested in another layer's folder (app/base in app, compaction/cfb in compaction) is
# visible on its own to the layers that use only it; a layer that uses the outer folder's layer
# sees both. tests/layers/ shows that wrong-way includes fail (the LayerRule test).
# Tests are not layers: add_kelvamor_test gives them all of src/.

function(kelvamor_layer target)
  cmake_parse_arguments(ARG "" "FOLDER" "USES;QT;PUBLIC_QT;INCLUDES" ${ARGN})
  if(NOT ARG_FOLDER)
    message(FATAL_ERROR "kelvamor_layer(${target}): FOLDER is missing")
  endif()

  # The folders and extra include folders this layer may reach: its own and those of every layer
  # it uses, transitively.
  set(folders ${ARG_FOLDER})
  set(includes ${ARG_INCLUDES})
  foreach(used IN LISTS ARG_USES)
    if(NOT TARGET ${used})
      message(FATAL_ERROR "kelvamor_layer(${target}): ${used} is not defined yet; define the lower layers first")
    endif()
    get_target_property(used_folders ${used} KELVAMOR_LAYER_FOLDERS)
    if(NOT used_folders)
      message(FATAL_ERROR "kelvamor_layer(${target}): ${used} is not a layer (call kelvamor_layer for it)")
    endif()
    get_target_property(used_includes ${used} KELVAMOR_LAYER_INCLUDES)
    list(APPEND folders ${used_folders})
    if(used_includes)
      list(APPEND includes ${used_includes})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  list(REMOVE_DUPLICATES includes)
  set_target_properties(${target} PROPERTIES KELVAMOR_LAYER_FOLDERS "${folders}" KELVAMOR_LAYER_INCLUDES "${includes}")

  # The include folder: a link per reachable folder, leaving out folders inside one already linked.
  # Made afresh at every configuration, so that a dependency removed is gone from it too.
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  list(SORT folders)
  set(linked)
  foreach(folder IN LISTS folders)
    set(covered FALSE)
    foreach(outer IN LISTS linked)
      string(FIND "${folder}/" "${outer}/" at)
      if(at EQUAL 0)
        set(covered TRUE)
      endif()
    endforeach()
    if(NOT covered)
      get_filename_component(parent ${root}/${folder} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
      list(APPEND linked ${folder})
    endif()
  endforeach()

  # Qt's include folders hold every Qt module, so with QtCore alone "#include <QtWidgets/QWidget>"
  # would still be found. Each Qt Gui or Widgets header first includes its module's global header:
  # a guard folder, searched before Qt's, stands in for those of the modules the layer may not use.
  set(qt_components ${ARG_QT} ${ARG_PUBLIC_QT})
  set(guard ${CMAKE_BINARY_DIR}/layers/${target}-qt-guard)
  file(REMOVE_RECURSE ${guard})
  if(qt_components)
    set(allowed ${qt_components})
    if("Widgets" IN_LIST allowed)
      list(APPEND allowed Gui)
    endif()
    foreach(module Gui Widgets)
      if(NOT module IN_LIST allowed)
        string(TOLOWER ${module} lower)
        file(WRITE ${guard}/Qt${module}/qt${lower}global.h
             "#error \"Qt${module} lies outside the layer of ${target}, which may use Qt ${qt_components} only\"\n")
      endif()
    endforeach()
  endif()

  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root} ${includes})
    target_link_libraries(${target} INTERFACE ${ARG_USES})
    foreach(component IN LISTS ARG_QT ARG_PUBLIC_QT)
      target_link_libraries(${target} INTERFACE Qt6::${component})
    endforeach()
    return()
  endif()
  # The guard holds for the layer's own sources only: the Widgets layers above it must not meet it.
  if(EXISTS ${guard})
    target_include_directories(${target} BEFORE PRIVATE ${guard})
  endif()
  if(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${root} ${includes})
  else()
    target_include_directories(${target} PUBLIC ${root} ${includes})
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_USES})
  foreach(component IN LISTS ARG_QT)
    target_link_libraries(${target} PRIVATE Qt6::${component})
  endforeach()
  foreach(component IN LISTS ARG_PUBLIC_QT)
    target_link_libraries(${target} PUBLIC Qt6::${component})
  endforeach()
endfunction()
