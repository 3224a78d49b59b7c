# The module walls, checked on the sources' include lines:
#   cmake -DSOURCE_DIR=<top of the tree> -P CheckModuleWalls.cmake
# A platform module's public headers are those in platform/<module>/include/
# <module>/; its other headers are private to its own sources. Outside the
# platform modules (the device, the host, the program, another module) an
# include of a private header ("user/WindowManager.h") is an error, listed
# with its file. The program (everything under program/) includes no module
# header at all, only the platform's SDK headers. Tests, benchmarks and fuzz targets check modules
# from inside and are not held to the walls.
# Nothing, tests included, names a header by a path that climbs out of its
# folder ("../store/DueStore.h"): a header is found through the include
# folder of the library that holds it, so a file includes only what its
# target links.
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckModuleWalls: pass -DSOURCE_DIR=<top of the tree>")
endif()

file(GLOB module_folders LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR}/platform ${SOURCE_DIR}/platform/*)
set(modules "")
foreach(folder IN LISTS module_folders)
  if(IS_DIRECTORY ${SOURCE_DIR}/platform/${folder} AND EXISTS ${SOURCE_DIR}/platform/${folder}/CMakeLists.txt)
    list(APPEND modules ${folder})
  endif()
endforeach()

set(checked_folders platform device host program)
set(test_folders tests bench fuzz)

# The module a file belongs to ("" outside the platform modules).
function(module_of path out)
  set(found "")
  if(path MATCHES "^platform/([^/]+)/")
    if(CMAKE_MATCH_1 IN_LIST modules)
      set(found ${CMAKE_MATCH_1})
    endif()
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Whether `path` (relative to the top) is a private header of `module`.
function(is_private path module out)
  set(private FALSE)
  if(path MATCHES "^platform/${module}/" AND NOT path MATCHES "^platform/${module}/include/")
    set(private TRUE)
  endif()
  set(${out} ${private} PARENT_SCOPE)
endfunction()

set(errors "")
foreach(folder IN LISTS checked_folders test_folders)
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.c)
  list(FILTER files EXCLUDE REGEX "/node_modules/")
  foreach(file IN LISTS files)
    module_of(${file} own_module)
    set(in_program FALSE)
    if(file MATCHES "^program/")
      set(in_program TRUE)
    endif()
    file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include")
    set(line_number 0)
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
        continue()
      endif()
      set(name ${CMAKE_MATCH_1})
      if(name MATCHES "(^|/)\\.\\./")
        list(APPEND errors "${file}: includes ${name} by a relative path: include it by name, through the include folder of the library that holds it (and link that library)")
        continue()
      endif()
      if(folder IN_LIST test_folders)
        continue()
      endif()
      set(target "")
      set(target_module "")
      if(name MATCHES "^([a-z]+)/(.+)$" AND CMAKE_MATCH_1 IN_LIST modules)
        # By module name: public if it is in the module's include folder.
        set(target_module ${CMAKE_MATCH_1})
        if(EXISTS ${SOURCE_DIR}/platform/${target_module}/include/${name})
          set(target platform/${target_module}/include/${name})
        else()
          set(target platform/${target_module}/${CMAKE_MATCH_2})
        endif()
      endif()
      if(target_module STREQUAL "" OR target_module STREQUAL own_module)
        continue()
      endif()
      if(in_program)
        list(APPEND errors "${file}: the program includes the platform module header ${name}, and may include only the SDK headers of platform/include")
        continue()
      endif()
      is_private(${target} ${target_module} private)
      if(private)
        list(APPEND errors "${file}: includes ${name}, a private header of the ${target_module} module")
      endif()
    endforeach()
  endforeach()
endforeach()

if(errors)
  list(JOIN errors "\n  " text)
  message(FATAL_ERROR "Module walls broken:\n  ${text}")
endif()
message(STATUS "Module walls hold for ${modules}")
