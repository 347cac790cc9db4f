# Warnings for every target of ours.
function(trevask_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

# trevask_layer(<name> SOURCES <files...> [DEPS <libs...>]): a static library of the listed files
# of the current folder.
function(trevask_layer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  trevask_warnings(${name})
endfunction()

# trevask_gtests(<layer> TESTS <test_*.cpp...> [SUPPORT <support_*.cpp...>] LIBS <libs...>
# [ENV <VAR=value...>]): one GoogleTest executable per listed test file of the current folder,
# each registered with CTest test by test.
function(trevask_gtests layer)
  cmake_parse_arguments(ARG "" "" "TESTS;SUPPORT;LIBS;ENV" ${ARGN})
  find_package(GTest REQUIRED)
  include(GoogleTest)
  list(TRANSFORM ARG_TESTS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE _tests)
  list(TRANSFORM ARG_SUPPORT PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE _support)
  # The shared helpers are compiled once per folder, not once per test executable.
  set(_support_lib)
  if(_support)
    set(_support_lib ${layer}_test_support)
    add_library(${_support_lib} OBJECT ${_support})
    target_include_directories(${_support_lib} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${_support_lib} PUBLIC ${ARG_LIBS} GTest::gtest GTest::gmock)
    trevask_warnings(${_support_lib})
  endif()
  foreach(_t ${_tests})
    get_filename_component(_n ${_t} NAME_WE)
    set(_exe ${layer}_${_n})
    add_executable(${_exe} ${_t})
    target_include_directories(${_exe} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${_exe} PRIVATE ${_support_lib} ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    trevask_warnings(${_exe})
    gtest_discover_tests(${_exe} TEST_PREFIX "${layer}." DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "${ARG_ENV}")
  endforeach()
endfunction()
