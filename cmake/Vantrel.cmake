# Helpers shared by the module CMakeLists files.

# The platform libraries. Each module links exactly the modules it uses, so
# the libraries form a graph without circles and link in its order. A module
# registers itself with vantrel_platform_module(), which also gives it its
# include folders: include/ (its public headers, spelled "module/Header.h")
# for everyone, its own folder and include/<module> for its own sources only.
set_property(GLOBAL PROPERTY VANTREL_PLATFORM_LIBS "")

function(vantrel_platform_module target module)
  set_property(GLOBAL APPEND PROPERTY VANTREL_PLATFORM_LIBS ${target})
  target_include_directories(${target}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/include/${module})
endfunction()

# vantrel_platform: every platform library, for what sits above the platform.
# vantrel_platform_internals: only the include path of every module's private
# headers ("user/WindowManager.h"), for tests, benchmarks and
# fuzz targets that check a module from inside; the walls check
# (cmake/CheckModuleWalls.cmake) keeps everything else out of them.
function(vantrel_define_platform_target)
  get_property(libs GLOBAL PROPERTY VANTREL_PLATFORM_LIBS)
  add_library(vantrel_platform INTERFACE)
  target_link_libraries(vantrel_platform INTERFACE platform_headers ${libs})
  add_library(vantrel_platform_internals INTERFACE)
  # A private header names its module's public ones as its own sources do
  # ("UserHost.h"), so include/<module> comes along.
  file(GLOB own_public_folders LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/platform/*/include/*)
  target_include_directories(vantrel_platform_internals INTERFACE ${CMAKE_SOURCE_DIR}/platform ${own_public_folders})
endfunction()

# Every target's links to our own libraries (vantrel_*, platform_*) name a
# target that exists; otherwise the configure fails with the missing name,
# instead of the link line asking for a library file of that name.
function(vantrel_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    vantrel_targets_below(${child} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(vantrel_check_links)
  vantrel_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${target} LINK_LIBRARIES)
    endif()
    foreach(link IN LISTS links)
      if(link MATCHES "^(vantrel|platform)_[A-Za-z0-9_]+$" AND NOT TARGET ${link})
        message(FATAL_ERROR "${target} links ${link}, which is not defined")
      endif()
    endforeach()
  endforeach()
endfunction()

# Adds every immediate subfolder of the current folder that has a
# CMakeLists.txt (tests/platform/kernel, bench/store, ...).
function(vantrel_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# A GoogleTest program registered with ctest.
#   vantrel_test(NAME name SOURCES ... LIBS ...)
function(vantrel_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  # A test may look inside the modules it checks, and finds the header-only
  # tools that tests share (the temporary folders) without linking them.
  target_link_libraries(${T_NAME} PRIVATE vantrel_platform_internals)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  gtest_discover_tests(${T_NAME} TEST_PREFIX "${T_NAME}." DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
