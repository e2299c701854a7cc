# Run by CTest before the tests: lists the suites of one test program and adds one test per suite.
# A process per suite rather than per test: starting a test program (loading Qt and JavaScriptCore,
# relocating a large binary) cost more than most tests themselves.
# Expects TESSARY_TEST_PROGRAM (the program) and TESSARY_TEST_LIST (the generated list to include).

if(NOT EXISTS "${TESSARY_TEST_PROGRAM}")
  get_filename_component(program_name "${TESSARY_TEST_PROGRAM}" NAME)
  add_test("${program_name}_NOT_BUILT" "${TESSARY_TEST_PROGRAM}")
  return()
endif()

if(NOT EXISTS "${TESSARY_TEST_LIST}" OR "${TESSARY_TEST_PROGRAM}" IS_NEWER_THAN "${TESSARY_TEST_LIST}")
  set(ENV{QT_QPA_PLATFORM} offscreen)
  execute_process(
    COMMAND "${TESSARY_TEST_PROGRAM}" --gtest_list_tests
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE listing_errors
    RESULT_VARIABLE listing_status
    TIMEOUT 60)
  if(NOT listing_status EQUAL 0)
    message(FATAL_ERROR "${TESSARY_TEST_PROGRAM} --gtest_list_tests failed (${listing_status}):\n${listing_errors}")
  endif()
  # Suites that run far longer than the rest start first, so that a fresh build folder, which has no
  # timings of an earlier run, does not end waiting on one of them.
  set(long_suites SessionStoreKill PreparationWiring Lists/HostileListReaders)
  # Suites of much processor time: on a machine busy with other work they take many times as long,
  # so their hang deadline is longer than the default one the scripts give CTest.
  set(heavy_suites Lists/HostileListReaders)
  set(content "")
  # A bracket in a listed parameter ("https://[::1") would join every line after it into one list
  # element, and the suites there would never run: only the first column is read, so brackets and
  # semicolons go before the listing is split into lines.
  string(REGEX REPLACE "[][;]" "_" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # Suite lines start in the first column and end in a dot; a typed suite adds a "# TypeParam" comment.
    if(line MATCHES "^([A-Za-z0-9_/]+)\\.")
      set(suite "${CMAKE_MATCH_1}")
      string(APPEND content
        "add_test([==[${suite}]==] [==[${TESSARY_TEST_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${suite}]==] PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)\n")
      list(FIND long_suites "${suite}" long)
      if(long GREATER -1)
        string(APPEND content "set_tests_properties([==[${suite}]==] PROPERTIES COST 1000)\n")
      endif()
      list(FIND heavy_suites "${suite}" heavy)
      if(heavy GREATER -1)
        string(APPEND content "set_tests_properties([==[${suite}]==] PROPERTIES TIMEOUT 1800)\n")
      endif()
    endif()
  endforeach()
  file(WRITE "${TESSARY_TEST_LIST}" "${content}")
endif()
include("${TESSARY_TEST_LIST}")
