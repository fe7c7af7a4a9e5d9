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
endfunction()

# vantorel_test(<name> DIR <folder> [DEPS <targets>...])
# One GoogleTest executable of every .cpp file of a test folder, registered
# with ctest test by test. Widget tests run on Qt's offscreen platform.
function(vantorel_test name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE vantorel_settings vt_testsupport ${ARG_DEPS}
    GTest::gtest GTest::gmock)
  # Readable values of Qt types in test failures.
  target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/printers.h)
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
    DISCOVERY_TIMEOUT 60)
endfunction()
