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

# orvend_expose_folder(target folder scope): the target's include path reaches the source folder
# `folder` (spelled "folder/x.h") and nothing beside it. The path is a folder of the build tree
# that holds only a link to the source folder, so a library cannot reach a layer above it (or any
# layer it does not link) through its include path, whatever the spelling.
function(orvend_expose_folder target folder scope)
  set(dir ${CMAKE_BINARY_DIR}/include/${target})
  get_filename_component(parent ${dir}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT IS_SYMLINK ${dir}/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${dir}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${dir})
endfunction()

# orvend_add_qt_library(name DIRS dir... [SUBFOLDERS] [EXCLUDE file...] [PUBLIC target...] [PRIVATE target...])
# The library's own folder is the first component of its first DIRS entry; with SUBFOLDERS, a
# library that holds only some layers of a folder split into layers, it is each DIRS entry, so its
# include path reaches none of the folder's other layers. PUBLIC names what its headers include
# (its users need it too); PRIVATE what only its sources use.
function(orvend_add_qt_library name)
  cmake_parse_arguments(ARG "SUBFOLDERS" "" "DIRS;EXCLUDE;PUBLIC;PRIVATE" ${ARGN})
  orvend_collect_sources(sources ${ARG_DIRS})
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${excluded}$")
  endforeach()
  list(GET ARG_DIRS 0 first_dir)
  string(REGEX REPLACE "/.*" "" folder ${first_dir})
  set(folders ${folder})
  if(ARG_SUBFOLDERS)
    set(folders ${ARG_DIRS})
  endif()
  set(all_sources ${sources})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(NOT sources)
    # A subsystem that has no code yet still offers its headers and dependencies to its users.
    add_library(${name} INTERFACE)
    foreach(exposed IN LISTS folders)
      orvend_expose_folder(${name} ${exposed} INTERFACE)
    endforeach()
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC} ${ARG_PRIVATE})
    return()
  endif()
  add_library(${name} STATIC ${all_sources})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  foreach(exposed IN LISTS folders)
    orvend_expose_folder(${name} ${exposed} PUBLIC)
  endforeach()
  target_compile_definitions(${name} PUBLIC QT_NO_KEYWORDS
    ORVEND_VERSION_MAJOR=${PROJECT_VERSION_MAJOR} ORVEND_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    ORVEND_VERSION_PATCH=${PROJECT_VERSION_PATCH} ORVEND_VERSION_BUILD=0${PROJECT_VERSION_TWEAK})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()

option(ORVEND_QUICK_TEST_BUILD "Compile the test programs' own sources unoptimised" ON)

# orvend_add_test(name DIRS dir... LINKS target... [NO_QT | NO_WIDGETS])
# One test program per tests/ folder; NO_QT programs use GoogleTest's own main, NO_WIDGETS programs
# a QGuiApplication (they link no widget module), the others a QApplication.
function(orvend_add_test name)
  cmake_parse_arguments(ARG "NO_QT;NO_WIDGETS" "" "DIRS;LINKS" ${ARGN})
  orvend_collect_sources(sources ${ARG_DIRS})
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Test sources reach the shared helpers as "common/x.h" and their folder's own as "tests/x/y.h";
  # the code under test only through the libraries they link.
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  orvend_expose_folder(${name} tests PRIVATE)
  if(ARG_NO_QT)
    target_link_libraries(${name} PRIVATE ${ARG_LINKS} orv_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  elseif(ARG_NO_WIDGETS)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE ${ARG_LINKS} orv_guitestmain GTest::gtest GTest::gmock)
  else()
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE ${ARG_LINKS} orv_qttestmain GTest::gtest GTest::gmock)
  endif()
  # A test's own code is compiled for a quick build, not for quick running: it only drives the
  # code under test, which keeps the build's optimisation in the libraries it links. The tests'
  # sources are most of the build, GoogleTest's macros at every check; unoptimised, one compiles
  # in about half the time (a little over a third under AddressSanitizer).
  if(ORVEND_QUICK_TEST_BUILD)
    target_compile_options(${name} PRIVATE $<$<CONFIG:Release>:-O0>)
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
