# Precompiled headers: most of a translation unit's compile time here is the parsing of the same
# Qt headers (and GoogleTest's with them) again and again. Each target of the project with
# enough sources gets one precompiled header of what it can already see: the headers of the
# libraries it links (directly, or through what those pass on to their users), never more. A
# library without widgets therefore still fails to compile a widget include, and the layer check's
# planted includes fail as they did.

# A target is worth a header of its own from this many sources on; below it the header costs more
# than it saves. A unity build parses the shared headers once a batch of eight sources, not once a
# source: there a header pays only from the third batch on. Measured on two processors, the whole
# build took 7 % less time and processor time than with a header from four sources on.
if(CMAKE_UNITY_BUILD)
  set(ORVEND_PCH_MIN_SOURCES 17)
else()
  set(ORVEND_PCH_MIN_SOURCES 4)
endif()

set(ORVEND_PCH_QT_CORE <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QList>
  <QtCore/QByteArray> <QtCore/QVariant> <QtCore/QFile> <QtCore/QDir> <QtCore/QFileInfo>
  <QtCore/QTimer> <QtCore/QPointer> <QtCore/qmetatype.h>)
set(ORVEND_PCH_QT_GUI <QtGui/QColor> <QtGui/QFont> <QtGui/QImage> <QtGui/QPainter>
  <QtGui/QMouseEvent> <QtGui/QKeyEvent>)
set(ORVEND_PCH_QT_WIDGETS <QtWidgets/QApplication> <QtWidgets/QWidget> <QtWidgets/QDialog>
  <QtWidgets/QLabel> <QtWidgets/QPushButton> <QtWidgets/QLineEdit> <QtWidgets/QComboBox>
  <QtWidgets/QMenu> <QtWidgets/QMessageBox> <QtWidgets/QBoxLayout>)
set(ORVEND_PCH_QT_TEST <QtTest/QTest>)
set(ORVEND_PCH_GTEST <gtest/gtest.h>)
set(ORVEND_PCH_GMOCK <gmock/gmock.h>)

# The libraries whose headers `target` may include: what it links, and what each of those passes
# on to its users (not what a static library links only for itself).
function(orvend_visible_libraries target out)
  get_target_property(direct ${target} LINK_LIBRARIES)
  set(pending)
  foreach(lib IN LISTS direct)
    if(lib AND NOT lib MATCHES "^\\$<")
      list(APPEND pending ${lib})
    endif()
  endforeach()
  set(seen)
  while(pending)
    list(POP_FRONT pending lib)
    if(lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    if(TARGET ${lib})
      get_target_property(passed ${lib} INTERFACE_LINK_LIBRARIES)
      foreach(next IN LISTS passed)
        if(next AND NOT next MATCHES "^\\$<" AND NOT next IN_LIST seen)
          list(APPEND pending ${next})
        endif()
      endforeach()
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(orvend_precompile_target target)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  if(count LESS ORVEND_PCH_MIN_SOURCES)
    return()
  endif()
  orvend_visible_libraries(${target} visible)
  # Only Qt's headers cost much more than the code that uses them. A target without Qt keeps its
  # plain compile: GCC 12 then reports its own false -Warray-bounds inside std::string, which a
  # precompiled standard library no longer marks as a system header's.
  if(NOT "Qt6::Core" IN_LIST visible)
    return()
  endif()
  set(headers)
  foreach(pair "Qt6::Core;QT_CORE" "Qt6::Gui;QT_GUI" "Qt6::Widgets;QT_WIDGETS" "Qt6::Test;QT_TEST"
      "GTest::gtest;GTEST" "GTest::gmock;GMOCK")
    list(GET pair 0 lib)
    list(GET pair 1 list_name)
    if(lib IN_LIST visible)
      list(APPEND headers ${ORVEND_PCH_${list_name}})
    endif()
  endforeach()
  if(headers)
    target_precompile_headers(${target} PRIVATE ${headers})
  endif()
endfunction()

function(orvend_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    orvend_collect_targets(${sub} found)
    list(APPEND targets ${found})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Called once at the end of the top-level CMakeLists.txt, when every target and link is known.
function(orvend_precompile_all)
  orvend_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "EXECUTABLE")
      orvend_precompile_target(${target})
    endif()
  endforeach()
endfunction()
