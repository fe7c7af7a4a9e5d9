# The window side of Qt: a source that includes one of these modules' headers
# (or a header of ours that does) belongs to its folder's window library.
set(vantorel_window_modules Gui Widgets Charts PrintSupport OpenGL OpenGLWidgets)

# vantorel_window_headers(<out>): the names of the headers of Qt's window
# modules, as "<QWidget>" and "<QtWidgets/QWidget>".
function(vantorel_window_headers out)
  set(core_names)
  get_target_property(core_dirs Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
  foreach(dir IN LISTS core_dirs)
    if(dir MATCHES "/QtCore$")
      file(GLOB names RELATIVE ${dir} ${dir}/Q*)
      list(APPEND core_names ${names})
    endif()
  endforeach()
  set(result)
  foreach(module IN LISTS vantorel_window_modules)
    if(NOT TARGET Qt6::${module})
      continue()
    endif()
    get_target_property(dirs Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
    foreach(dir IN LISTS dirs)
      if(dir MATCHES "/Qt${module}$")
        file(GLOB names RELATIVE ${dir} ${dir}/Q* ${dir}/q*.h)
        list(REMOVE_ITEM names ${core_names})
        foreach(name IN LISTS names)
          list(APPEND result "<${name}>" "<Qt${module}/${name}>")
        endforeach()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# vantorel_window_sources(): sets vantorel_window_files (global property) to
# every file of src/ (.cpp and .h) that includes a header of Qt's window
# modules directly or through headers of ours (see docs/STYLE.md, "Layers").
# A .cpp also counts as a window source when its header of the same name does.
function(vantorel_window_sources)
  get_property(done GLOBAL PROPERTY vantorel_window_files_done)
  if(done)
    return()
  endif()
  vantorel_window_headers(window_headers)
  set(src ${PROJECT_SOURCE_DIR}/src)
  file(GLOB_RECURSE files RELATIVE ${src} ${src}/*.cpp ${src}/*.h)
  set(windows)
  set(pending)
  foreach(file IN LISTS files)
    get_filename_component(dir ${file} DIRECTORY)
    file(STRINGS ${src}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    set(ours)
    set(is_window FALSE)
    foreach(line IN LISTS lines)
      if(line MATCHES "include[ \t]*(<[^>]+>)")
        if(CMAKE_MATCH_1 IN_LIST window_headers)
          set(is_window TRUE)
        endif()
      elseif(line MATCHES "include[ \t]*\"([^\"]+)\"")
        set(name ${CMAKE_MATCH_1})
        if(EXISTS ${src}/${dir}/${name} AND NOT name MATCHES "/")
          list(APPEND ours ${dir}/${name})
        else()
          list(APPEND ours ${name})
        endif()
      endif()
    endforeach()
    if(is_window)
      list(APPEND windows ${file})
    else()
      string(MAKE_C_IDENTIFIER ${file} id)
      set(includes_${id} ${ours})
      list(APPEND pending ${file})
    endif()
  endforeach()
  # Through our own headers, until nothing changes.
  set(changed TRUE)
  while(changed)
    set(changed FALSE)
    set(still)
    foreach(file IN LISTS pending)
      string(MAKE_C_IDENTIFIER ${file} id)
      set(hit FALSE)
      foreach(inc IN LISTS includes_${id})
        if(inc IN_LIST windows)
          set(hit TRUE)
          break()
        endif()
      endforeach()
      if(NOT hit AND file MATCHES "\\.cpp$")
        string(REGEX REPLACE "\\.cpp$" ".h" header ${file})
        if(header IN_LIST windows)
          set(hit TRUE)
        endif()
      endif()
      if(hit)
        list(APPEND windows ${file})
        set(changed TRUE)
      else()
        list(APPEND still ${file})
      endif()
    endforeach()
    set(pending ${still})
  endwhile()
  set_property(GLOBAL PROPERTY vantorel_window_files ${windows})
  set_property(GLOBAL PROPERTY vantorel_window_files_done TRUE)
endfunction()

# vantorel_unity(<target>): compiles the target's files in units of up to
# VANTOREL_UNITY_BATCH files (CMakeLists.txt), except those
# cmake/unity-alone.txt names. Which file goes into which unit is decided once
# every target is known (vantorel_unity_groups). CMake itself keeps apart the
# files that have compile definitions or options of their own.
function(vantorel_unity target)
  if(NOT VANTOREL_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  set_property(GLOBAL APPEND PROPERTY vantorel_unity_targets ${target})
  # A unit's files are included by the unit, as headers would be: GCC then
  # takes a member of a file's type whose type is in the file's anonymous
  # namespace for a header's mistake, which in a .cpp file it is not.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/unity-alone.txt lines REGEX "^[^# \t]")
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "[ \t].*" "" file "${line}")
    foreach(source IN LISTS sources)
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
      if(path STREQUAL "${PROJECT_SOURCE_DIR}/${file}")
        set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES
          SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()

# vantorel_unity_groups(): puts the files of every target of vantorel_unity
# into units (their UNITY_GROUP), at the end of the configuration, when the
# files' own compile definitions are known. scripts/check-unity-names.py
# makes the units: two files whose file-local names would meet go into
# different units instead of each being compiled alone, which cost as much
# as a whole unit each. A file without a unit is compiled alone.
function(vantorel_unity_groups)
  if(NOT VANTOREL_UNITY)
    return()
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  get_property(targets GLOBAL PROPERTY vantorel_unity_targets)
  set(listing)
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      if(NOT source MATCHES "\\.cpp$")
        continue()
      endif()
      set(own)
      foreach(property IN ITEMS SKIP_UNITY_BUILD_INCLUSION COMPILE_DEFINITIONS COMPILE_OPTIONS
          COMPILE_FLAGS INCLUDE_DIRECTORIES)
        get_source_file_property(value ${source} TARGET_DIRECTORY ${target} ${property})
        if(value)
          set(own TRUE)
        endif()
      endforeach()
      if(NOT own)
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
        string(APPEND listing "${target}\t${path}\n")
      endif()
    endforeach()
  endforeach()
  set(list_file ${PROJECT_BINARY_DIR}/unity-files.txt)
  set(groups_file ${PROJECT_BINARY_DIR}/unity-groups.cmake)
  file(WRITE ${list_file} "${listing}")
  execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/check-unity-names.py
      --groups ${VANTOREL_UNITY_BATCH} ${list_file} ${groups_file}
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "scripts/check-unity-names.py could not make the units of the unity build")
  endif()
  include(${groups_file})
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/scripts/check-unity-names.py ${PROJECT_SOURCE_DIR}/cmake/unity-alone.txt)
endfunction()

# vantorel_moc_where_needed(): Qt's moc (AUTOMOC) only for the targets with
# a file that declares a class or namespace for it. The others (most test
# executables, every benchmark and tool) would run moc's scan of each of
# their files and compile an empty moc unit, which for a test executable
# parses GoogleTest and Qt's headers (-include printers.h). Without moc their
# files also compile while the libraries they link are built.
function(vantorel_moc_where_needed)
  set(targets)
  get_property(folders DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
  foreach(folder IN LISTS folders)
    get_property(found DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND targets ${found})
  endforeach()
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    set(needed FALSE)
    foreach(source IN LISTS sources)
      if(source MATCHES "\\.(cpp|h)$")
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
        file(STRINGS ${path} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
        if(hits)
          set(needed TRUE)
          break()
        endif()
      endif()
    endforeach()
    if(NOT needed)
      set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    endif()
  endforeach()
endfunction()

# vantorel_library(<name> DIR <folder> [ROOMS <subfolders>...] [DEPS <targets>...] [WINDOW_DEPS <targets>...])
# Two static libraries of the .cpp files of a source folder and of the
# subfolders ROOMS names (a part of the folder kept apart, as its learned
# prediction in prediction/learn; other subfolders are not part of it,
# as app/main): <name>_core of the files
# without windows (see vantorel_window_sources), which links the _core of
# each vt_ library in DEPS and the other DEPS, and <name>, the folder's
# window files, which links WINDOW_DEPS, DEPS and <name>_core. The program and
# the tests link <name>; the command-line tools link only _core libraries.
function(vantorel_library name)
  cmake_parse_arguments(ARG "" "DIR" "ROOMS;DEPS;WINDOW_DEPS" ${ARGN})
  vantorel_window_sources()
  get_property(windows GLOBAL PROPERTY vantorel_window_files)
  set(src ${PROJECT_SOURCE_DIR}/src)
  set(patterns ${src}/${ARG_DIR}/*.cpp ${src}/${ARG_DIR}/*.h ${src}/${ARG_DIR}/*.qrc)
  foreach(room IN LISTS ARG_ROOMS)
    list(APPEND patterns ${src}/${ARG_DIR}/${room}/*.cpp ${src}/${ARG_DIR}/${room}/*.h)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS RELATIVE ${src} ${patterns})
  set(core_sources)
  set(window_sources)
  foreach(file IN LISTS sources)
    # A header goes with its .cpp of the same name (its moc code with it).
    set(owner ${file})
    string(REGEX REPLACE "\\.h$" ".cpp" code ${file})
    if(code IN_LIST sources)
      set(owner ${code})
    endif()
    # Resources (icons, clips) are for windows.
    if(owner IN_LIST windows OR file MATCHES "\\.qrc$")
      list(APPEND window_sources ${src}/${file})
    else()
      list(APPEND core_sources ${src}/${file})
    endif()
  endforeach()
  # A library of headers alone has nothing to build.
  set(core_code ${core_sources})
  set(window_code ${window_sources})
  list(FILTER core_code INCLUDE REGEX "\\.cpp$")
  list(FILTER window_code INCLUDE REGEX "\\.cpp$")
  set(core_deps)
  foreach(dep IN LISTS ARG_DEPS)
    if(dep MATCHES "^vt_")
      list(APPEND core_deps ${dep}_core)
    else()
      list(APPEND core_deps ${dep})
    endif()
  endforeach()
  if(core_code)
    add_library(${name}_core STATIC ${core_sources})
    target_link_libraries(${name}_core PUBLIC vantorel_settings ${core_deps})
    vantorel_precompile(${name}_core core)
    vantorel_unity(${name}_core)
    # Each function and datum in a section of its own, so that a command-line
    # tool, which links the core libraries alone, drops what it never calls
    # (--gc-sections, CMakeLists.txt): a unit brings along its other files,
    # and with them their calls into the window libraries.
    if(VANTOREL_UNITY)
      target_compile_options(${name}_core PRIVATE -ffunction-sections -fdata-sections)
    endif()
  else()
    # A folder with no code yet (or windows only): an empty layer that passes its uses on.
    add_library(${name}_core INTERFACE)
    target_link_libraries(${name}_core INTERFACE vantorel_settings ${core_deps})
  endif()
  # A core file may still call into a window file of its folder or of a folder
  # below (a report to the user, a grid): a program with windows links those
  # window libraries after the core ones. A program that sets
  # VANTOREL_CORE_ONLY does not, and its link fails on such a call that it
  # can reach.
  # The core library itself is built without waiting for any window library.
  set_target_properties(${name}_core PROPERTIES VANTOREL_CORE_ONLY ON)
  foreach(lib IN ITEMS ${name} ${ARG_DEPS})
    if(lib MATCHES "^vt_")
      target_link_libraries(${name}_core INTERFACE
        "$<LINK_ONLY:$<$<NOT:$<BOOL:$<TARGET_PROPERTY:VANTOREL_CORE_ONLY>>>:${lib}>>")
    endif()
  endforeach()
  if(window_code)
    add_library(${name} STATIC ${window_sources})
    # Compiled at -O0 in the sanitizer build (CMakeLists.txt).
    set_target_properties(${name} PROPERTIES VANTOREL_WINDOW_CODE ON)
    # The core library last: the window files see the headers in the order they always did.
    target_link_libraries(${name} PUBLIC vantorel_settings ${ARG_WINDOW_DEPS} ${ARG_DEPS} ${name}_core)
    vantorel_precompile(${name} library)
    vantorel_unity(${name})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE vantorel_settings ${ARG_WINDOW_DEPS} ${ARG_DEPS} ${name}_core)
  endif()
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
  # The test executables and the test support share one precompiled header.
  vantorel_precompile(${name} test)
  vantorel_unity(${name})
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
# The libraries without windows' (no header of Qt's window modules).
set(vantorel_pch_core
  <QByteArray> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject> <QPointer>
  <QRegularExpression> <QString> <QStringList> <QTimer> <QVariant>
  <algorithm> <array> <cmath> <functional> <memory> <optional> <span> <string> <utility> <vector>)
# The tests' also holds how GoogleTest prints Qt values in failures.
set(vantorel_pch_test ${vantorel_pch_library} <gtest/gtest.h> <QTemporaryDir> <QTest> <ostream>
  <support/printers.h>)

# vantorel_precompile(<target> <core|library|test>)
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
