# Each subsystem folder builds from the sources it holds: adding a .cpp file is enough.

function(orvend_collect_sources out)
  set(found)
  foreach(dir IN LISTS ARGN)
    file(GLOB files CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h ${CMAKE_SOURCE_DIR}/${dir}/*.qrc)
    list(APPEND found ${files})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# orvend_add_qt_library(name DIRS dir... [EXCLUDE file...] LINKS target...)
function(orvend_add_qt_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE;LINKS" ${ARGN})
  orvend_collect_sources(sources ${ARG_DIRS})
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${excluded}$")
  endforeach()
  set(all_sources ${sources})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(NOT sources)
    # A subsystem that has no code yet still offers its dependencies to those who link it.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
    return()
  endif()
  add_library(${name} STATIC ${all_sources})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PUBLIC QT_NO_KEYWORDS
    ORVEND_VERSION_MAJOR=${PROJECT_VERSION_MAJOR} ORVEND_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    ORVEND_VERSION_PATCH=${PROJECT_VERSION_PATCH} ORVEND_VERSION_BUILD=0${PROJECT_VERSION_TWEAK})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
endfunction()

# orvend_add_test(name DIRS dir... LINKS target... [NO_QT])
# One test program per tests/ folder; NO_QT programs use GoogleTest's own main.
function(orvend_add_test name)
  cmake_parse_arguments(ARG "NO_QT" "" "DIRS;LINKS" ${ARGN})
  orvend_collect_sources(sources ${ARG_DIRS})
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  if(ARG_NO_QT)
    target_link_libraries(${name} PRIVATE ${ARG_LINKS} orv_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  else()
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE ${ARG_LINKS} orv_qttestmain GTest::gtest GTest::gmock)
  endif()
  target_compile_definitions(${name} PRIVATE
    ORVEND_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
    ORVEND_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ORVEND_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # Parameterised tests are named by their index: a printed value of a struct parameter is a
  # byte dump, padding included, which changes from build to build.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
