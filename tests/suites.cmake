# Registers the tests of a GoogleTest executable with ctest, one ctest test
# per test suite (`<executable>:<suite>`, running `--gtest_filter=<suite>.*`).
# Run after the executable is linked (vantorel_test_suites):
#   cmake -D TEST_EXECUTABLE=... -D TEST_NAME=... -D CTEST_FILE=... -P suites.cmake
# One process per suite rather than per test: starting a test executable
# (loading Qt and sixty-odd libraries, the QApplication) costs about a
# quarter of a second of processor, which for most tests is more than the
# test itself, and a suite's tests share what their fixtures prepare once per
# process. A failure names its suite here and the failed tests in its output.

foreach(var TEST_EXECUTABLE TEST_NAME CTEST_FILE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "suites.cmake: ${var} is not set")
  endif()
endforeach()

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 ${TEST_EXECUTABLE} --gtest_list_tests
  TIMEOUT 60
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}\n${errors}")
endif()

# The listing: each suite on a line of its own ("Suite." or
# "Prefix/Suite/0.  # TypeParam = ..."), its tests indented below it.
# (Brackets in the parameters' comments would hold lines together in a list.)
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "[" "<" listing "${listing}")
string(REPLACE "]" ">" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    set(count_${suite} 0)
    # GoogleTest runs no disabled suite unless asked to.
    if(NOT suite MATCHES "^DISABLED_|/DISABLED_")
      list(APPEND suites "${suite}")
    endif()
  elseif(line MATCHES "^  [^ ]" AND suite)
    math(EXPR count_${suite} "${count_${suite}} + 1")
  endif()
endforeach()
if(NOT suites)
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no test suite:\n${listing}")
endif()

# The suites that take tens of seconds each (the real months imported and
# walked forward, the fits of several engines), with their seconds in an
# optimised build: ctest starts the costliest tests first, and knows their
# times only from a run before (Testing/Temporary/CTestCostData.txt), which a
# fresh build has not. Started first, they do not end a run on two
# processors with one of them idle; a suite left out only starts in its turn.
set(long_suites
  "test_tools:BacktestNineMonthsTest=200"
  "test_tools:BacktestRealMonthsTest=60"
  "test_pubdata_real:Runs/RealMonthsOrder=35"
  "test_pubdata_real:RealMonths=30"
  "test_prediction:Months/BlendDamagedMonthTest=22"
  "test_prediction:Engines/SameFitOnAnyThreadsTest=21"
  "test_analysis:KeepRealMonthsTest=20"
  "test_analysis:Items/KeptConditionTest=20"
  "test_app:StartupTest=19"
  "test_prediction:LearnBlendFitTest=16")

get_filename_component(working_dir "${TEST_EXECUTABLE}" DIRECTORY)
set(script "")
foreach(suite IN LISTS suites)
  set(name "${TEST_NAME}:${suite}")
  set(cost "")
  foreach(long IN LISTS long_suites)
    if(long MATCHES "^(.*)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL name)
      set(cost " COST ${CMAKE_MATCH_2}")
    endif()
  endforeach()
  # The time a test may take (ctest --timeout, 300 s in make test) for each
  # test of the suite, up to half an hour: a suite that hangs still ends.
  math(EXPR timeout "300 * ${count_${suite}}")
  if(timeout GREATER 1800 OR timeout EQUAL 0)
    set(timeout 1800)
  endif()
  string(APPEND script
    "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${working_dir}]==]"
    " ENVIRONMENT [==[QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8]==] LABELS ${TEST_NAME}"
    " TIMEOUT ${timeout}${cost})\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
