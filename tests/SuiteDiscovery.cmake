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
  set(long_suites SessionStoreKill PreparationWiring)
  # Suites of much processor time: on a machine busy with other work they take many times as long,
  # so their hang deadline is longer than the default one the scripts give CTest, and their tests are
  # dealt out to several processes, which a busy machine runs side by side instead of one after another.
  set(heavy_suites Lists/HostileListReaders)
  set(heavy_parts 6)
  set(content "")
  # A bracket in a listed parameter ("https://[::1") would join every line after it into one list
  # element, and the suites there would never run: only the first column is read, so brackets and
  # semicolons go before the listing is split into lines.
  string(REGEX REPLACE "[][;]" "_" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  # The parts of the heavy suite read last, each a filter of the tests dealt to it.
  macro(add_heavy_parts)
    if(heavy GREATER -1)
      foreach(part RANGE 1 ${heavy_parts})
        if(NOT filter_${part} STREQUAL "")
          string(APPEND content
            "add_test([==[${suite}/part-${part}]==] [==[${TESSARY_TEST_PROGRAM}]==] [==[--gtest_filter=${filter_${part}}]==])\n"
            "set_tests_properties([==[${suite}/part-${part}]==] PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen COST 1000 TIMEOUT 1800)\n")
        endif()
      endforeach()
    endif()
  endmacro()
  set(heavy -1)
  foreach(line IN LISTS lines)
    # Suite lines start in the first column and end in a dot; a typed suite adds a "# TypeParam" comment.
    if(line MATCHES "^([A-Za-z0-9_/]+)\\.")
      set(next_suite "${CMAKE_MATCH_1}")
      add_heavy_parts()
      set(suite "${next_suite}")
      list(FIND heavy_suites "${suite}" heavy)
      if(heavy GREATER -1)
        set(dealt 0)
        foreach(part RANGE 1 ${heavy_parts})
          set(filter_${part} "")
        endforeach()
        continue()
      endif()
      string(APPEND content
        "add_test([==[${suite}]==] [==[${TESSARY_TEST_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${suite}]==] PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)\n")
      list(FIND long_suites "${suite}" long)
      if(long GREATER -1)
        string(APPEND content "set_tests_properties([==[${suite}]==] PROPERTIES COST 1000)\n")
      endif()
    elseif(heavy GREATER -1 AND line MATCHES "^  ([^ ]+)")
      # Dealt in turn, so each part takes some of the largest cases, which end each row of the table.
      math(EXPR part "${dealt} % ${heavy_parts} + 1")
      math(EXPR dealt "${dealt} + 1")
      if(filter_${part} STREQUAL "")
        set(filter_${part} "${suite}.${CMAKE_MATCH_1}")
      else()
        string(APPEND filter_${part} ":${suite}.${CMAKE_MATCH_1}")
      endif()
    endif()
  endforeach()
  add_heavy_parts()
  file(WRITE "${TESSARY_TEST_LIST}" "${content}")
endif()
include("${TESSARY_TEST_LIST}")
