# vantorel_library(<name> DIR <folder> [DEPS <targets>...])
# A static library of every .cpp file of a source folder (not recursing into
# folders that are libraries of their own).
function(vantorel_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h ${ARG_DIR}/*.qrc)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(NOT sources)
    # A folder with no code yet: an empty layer that passes its uses on.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE vantorel_settings ${ARG_DEPS})
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h ${ARG_DIR}/*.qrc)
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC vantorel_settings ${ARG_DEPS})
  vantorel_precompile(${name} library)
endfunction()

# vantorel_test(<name> DIR <folder> [DEPS <targets>...])
# One GoogleTest executable of every .cpp file of a test folder, registered
# with ctest suite by suite. Widget tests run on Qt's offscreen platform.
function(vantorel_test name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE vantorel_settings vt_testsupport ${ARG_DEPS}
    GTest::gtest GTest::gmock)
  # The tests' own files (not the program's libraries they test, nor the
  # test support) at -Og in the optimised build: optimising their long test
  # bodies at -O3 took more than half of a cold build, for tests that spend
  # their time in the libraries. (At -O1 GCC 12 reports false -Wmaybe-
  # uninitialized hits inside std::variant.) In the sanitizer build: -O0
  # (CMakeLists.txt).
  set_target_properties(${name} PROPERTIES VANTOREL_TEST_CODE ON)
  target_compile_options(${name} PRIVATE $<$<CONFIG:Release>:-Og>)
  # The test executables share one precompiled header (the support library,
  # compiled with glib's flags for its cabinet writer, has none).
  vantorel_precompile(${name} test)
  if(NOT VANTOREL_PCH)
    # Readable values of Qt types in test failures (otherwise part of the
    # tests' precompiled header).
    target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/printers.h)
  endif()
  # Registered with ctest suite by suite (tests/CMakeLists.txt).
  vantorel_test_suites(${name})
endfunction()

# Precompiled headers: the Qt and standard headers that nearly every source
# includes, parsed once per build instead of once per file. Only headers from
# outside the project, so that a change to one of ours compiles no more than
# before. Every library shares one, every test executable another (their
# compile settings are alike within each kind).
set(vantorel_pch_library
  <QAbstractItemModel> <QAbstractScrollArea> <QApplication> <QByteArray> <QCheckBox> <QComboBox>
  <QDate> <QDateTime> <QDialog> <QDir> <QFile> <QFileInfo> <QGroupBox> <QHash> <QLabel>
  <QLineEdit> <QList> <QMdiSubWindow> <QObject> <QPainter> <QPixmap> <QPointer> <QPushButton>
  <QRegularExpression> <QString> <QStringList> <QStyle> <QTimer> <QVariant> <QWidget>
  <algorithm> <array> <cmath> <functional> <memory> <optional> <span> <string> <utility> <vector>)
# The tests' also holds how GoogleTest prints Qt values in failures.
set(vantorel_pch_test ${vantorel_pch_library} <gtest/gtest.h> <QTemporaryDir> <QTest> <ostream>
  <support/printers.h>)

# vantorel_precompile(<target> <library|test>)
function(vantorel_precompile target kind)
  if(NOT VANTOREL_PCH)
    return()
  endif()
  get_property(owner GLOBAL PROPERTY vantorel_pch_owner_${kind})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${vantorel_pch_${kind}})
    set_property(GLOBAL PROPERTY vantorel_pch_owner_${kind} ${target})
  endif()
endfunction()
