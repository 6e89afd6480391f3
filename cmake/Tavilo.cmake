# tavilo_test(<name> SOURCES <files...> LIBS <libs...>)
# One GoogleTest executable; every test case in it becomes a ctest test.
function(tavilo_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TAVILO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TAVILO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    # Listing the tests of a sanitized program on a busy machine can take longer
    # than the default five seconds, which fails the whole ctest run.
    DISCOVERY_TIMEOUT 120
    TEST_PREFIX "${name}:"
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# tavilo_benchmark(<name> SOURCES <files...> LIBS <libs...>)
# A Google Benchmark program; built only in the plain (unsanitized) build.
function(tavilo_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TAVILO_BENCH OR TAVILO_SANITIZE)
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})  # "bench/TimeKeeper.h"
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()

# tavilo_include_root(<var>)
# Headers are included with their folder ("win/Files.h", "app/Main.h"), so two
# folders may hold headers of the same name: the root is platform/ for the platform
# layers, converter/ for the converter, and the top folder for everything else.
function(tavilo_include_root var)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX MATCH "^[^/]+" area "${rel}")
  if(area STREQUAL "platform" OR area STREQUAL "converter")
    set(${var} ${PROJECT_SOURCE_DIR}/${area} PARENT_SCOPE)
  else()
    set(${var} ${PROJECT_SOURCE_DIR} PARENT_SCOPE)
  endif()
endfunction()

# tavilo_library(<name> [LIBS <libs...>] [QT])
# The library of one folder: every .cpp beside the CMakeLists.txt that calls it.
# Nothing is defined while the folder has no sources yet.
function(tavilo_library name)
  cmake_parse_arguments(L "QT" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  tavilo_include_root(root)
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${L_LIBS})
  if(L_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PUBLIC Qt6::Widgets)
  endif()
endfunction()

# tavilo_add_subfolders()
# Adds every folder beside the calling CMakeLists.txt that has a CMakeLists.txt of
# its own (one folder of tests or benchmarks per area).
function(tavilo_add_subfolders)
  file(GLOB dirs LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir IN LISTS dirs)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# tavilo_fuzz_brief_run(<test name> <run.sh>)
# A short run of a libFuzzer target (its run.sh builds it with clang beside the main
# build), so that the longer run keeps building. Only the plain build runs it: the
# target carries its own sanitizers.
function(tavilo_fuzz_brief_run name script)
  find_program(TAVILO_CLANGXX clang++)
  if(TAVILO_CLANGXX AND NOT TAVILO_SANITIZE)
    add_test(NAME ${name} COMMAND ${script} -max_total_time=20)
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "FUZZ_OUT=${CMAKE_CURRENT_BINARY_DIR}/fuzz"
      TIMEOUT 1200)
  endif()
endfunction()
