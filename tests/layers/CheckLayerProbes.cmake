# Builds the probes of tests/layers/CMakeLists.txt (in one run of the build tool, going on after
# failures) and compares each outcome with what the layer rule says: "builds", or "fails" because
# the compiler cannot find the header (or, for a Qt module the layer may not use, stops at the
# layer's guard). Prints one line per probe.
# cmake -DBUILD_DIR=<build folder> -DGENERATOR=<its generator> -DPROBES=<name:builds|fails,...>
#       -P CheckLayerProbes.cmake
string(REPLACE "," ";" probes "${PROBES}")
set(targets)
foreach(probe IN LISTS probes)
  string(REGEX REPLACE ":.*" "" name "${probe}")
  list(APPEND targets ${name})
endforeach()
if(GENERATOR MATCHES "Ninja")
  set(keep_going -k 0)
else()
  set(keep_going -k)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${targets} -- ${keep_going}
                OUTPUT_VARIABLE output ERROR_VARIABLE output)

set(wrong 0)
foreach(probe IN LISTS probes)
  string(REPLACE ":" ";" parts "${probe}")
  list(GET parts 0 name)
  list(GET parts 1 expected)
  # The compiler's messages for this probe: from its FAILED line to the next step of the build.
  string(REGEX MATCH "FAILED: [^\n]*/${name}\\.cpp\\.o[^\n]*\n.*" messages "${output}")
  string(REGEX REPLACE "\n\\[[0-9]+/[0-9]+\\].*" "" messages "${messages}")
  string(REGEX MATCH "(fatal error:|error: #error) [^\n]*" diagnostic "${messages}")
  string(REGEX REPLACE "^(fatal error:|error: #error) " "" diagnostic "${diagnostic}")
  if(NOT messages)
    set(outcome builds)
  elseif(diagnostic MATCHES "No such file or directory|file not found|lies outside the layer")
    set(outcome fails)
  else()
    set(outcome "fails for another reason")
    set(diagnostic "${messages}")
  endif()
  if(outcome STREQUAL expected)
    message(STATUS "${name}: ${outcome} as it should ${diagnostic}")
  else()
    message(STATUS "${name}: ${outcome}, but it should have ${expected}: ${diagnostic}")
    math(EXPR wrong "${wrong} + 1")
  endif()
endforeach()
if(wrong GREATER 0)
  message(FATAL_ERROR "${wrong} probe(s) broke the layer rule")
endif()
