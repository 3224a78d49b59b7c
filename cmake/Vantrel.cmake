# Helpers shared by the module CMakeLists files.

# The platform libraries, in link order. A module library registers itself
# with vantrel_platform_module(); vantrel_platform then links all of them as
# one group, since their static libraries refer to each other (a dialog
# creates controls by class name, a control asks the window manager).
set_property(GLOBAL PROPERTY VANTREL_PLATFORM_LIBS "")

function(vantrel_platform_module target)
  set_property(GLOBAL APPEND PROPERTY VANTREL_PLATFORM_LIBS ${target})
endfunction()

function(vantrel_define_platform_target)
  get_property(libs GLOBAL PROPERTY VANTREL_PLATFORM_LIBS)
  add_library(vantrel_platform INTERFACE)
  target_link_libraries(vantrel_platform INTERFACE platform_headers)
  if(libs)
    list(JOIN libs "," joined)
    target_link_libraries(vantrel_platform INTERFACE "$<LINK_GROUP:RESCAN,${joined}>")
  endif()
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
  gtest_discover_tests(${T_NAME} TEST_PREFIX "${T_NAME}." DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
