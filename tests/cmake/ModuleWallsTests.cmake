# The module walls check on one tree per case: a platform module "user" with
# a public header (include/user/Public.h) and a private one (Private.h), and
# one file with the include under test. Each row: the file, its include
# line, and "" when the check passes or a piece of its message when it fails.
#   cmake -DCHECK=<CheckModuleWalls.cmake> -DWORK=<scratch folder> -P ModuleWallsTests.cmake
cmake_minimum_required(VERSION 3.25)
set(cases
  "device/Screen.cpp|#include <user/Public.h>|"
  "device/Screen.cpp|#include <user/Private.h>|includes user/Private.h, a private header of the user module"
  "host/Command.cpp|#include \"user/Private.h\"|a private header of the user module"
  "platform/user/Windows.cpp|#include \"Private.h\"|"
  "program/app/Screen.cpp|#include <windows.h>|"
  "program/app/Screen.cpp|#include <user/Public.h>|the program includes the platform module header user/Public.h"
  "program/app/Screen.cpp|#include \"DueStore.h\"|"
  "program/app/Screen.cpp|#include \"../store/DueStore.h\"|program/app/Screen.cpp: includes ../store/DueStore.h by a relative path"
  "device/Screen.cpp|#include \"../platform/user/Private.h\"|by a relative path"
  "tests/device/ScreenTests.cpp|#include <user/Private.h>|"
  "tests/device/ScreenTests.cpp|#include \"../support/TestDevice.h\"|tests/device/ScreenTests.cpp: includes ../support/TestDevice.h by a relative path"
  "bench/store/StoreBench.cpp|#  include \"../baselines/DueSamples.h\"|by a relative path"
  "fuzz/restore/FuzzRestore.cpp|#include \"Restore.h\"|"
  "device/program/ProgramImage.cpp|#include <user/Public.h>|"
)

set(failures "")
set(index 0)
foreach(row IN LISTS cases)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 file)
  list(GET fields 1 include_line)
  list(LENGTH fields count)
  set(expected "")
  if(count GREATER 2)
    list(GET fields 2 expected)
  endif()

  math(EXPR index "${index} + 1")
  set(tree ${WORK}/case-${index})
  file(REMOVE_RECURSE ${tree})
  file(WRITE ${tree}/platform/user/CMakeLists.txt "")
  file(WRITE ${tree}/platform/user/include/user/Public.h "#pragma once\n")
  file(WRITE ${tree}/platform/user/Private.h "#pragma once\n")
  file(WRITE ${tree}/${file} "${include_line}\n")

  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REPLACE "\n" " " output "${output}")
  string(REGEX REPLACE " +" " " output "${output}")
  if(expected STREQUAL "")
    if(NOT result EQUAL 0)
      list(APPEND failures "${file} with '${include_line}': expected to pass, failed with: ${output}")
    endif()
  elseif(result EQUAL 0)
    list(APPEND failures "${file} with '${include_line}': expected to fail with '${expected}', passed")
  else()
    string(FIND "${output}" "${expected}" found)
    if(found EQUAL -1)
      list(APPEND failures "${file} with '${include_line}': expected '${expected}', said: ${output}")
    endif()
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Module walls check:\n  ${text}")
endif()
message(STATUS "Module walls check: ${index} cases as expected")
