# Included by ctest, once for each test program: one ctest test for each GoogleTest suite
# of the program, which runs the suite's cases in one process.
#
# A process for each case paid the program's start-up (loading, static initialisers, a
# fixture's servers) some 4,500 times; a process for each suite pays it some 700 times,
# and a failure still names its case in the output. The list is read from the program
# when it is newer than the list kept beside it.
#
#   quorix_add_test_suites(PROGRAM <path> LABEL <label> WORKING_DIRECTORY <dir>
#                          LIST <file> COST_PER_CASE <n> TIMEOUT <seconds>
#                          [TIMEOUTS <suite>=<seconds> ...])
#
# COST_PER_CASE weighs the suites of slow programs (processes, servers, terminals) so that
# ctest starts them first, before it has timings of its own. TIMEOUT bounds each suite's
# process, TIMEOUTS the named suites that need longer (quorix_test).
function(quorix_add_test_suites)
  cmake_parse_arguments(ARG "" "PROGRAM;LABEL;WORKING_DIRECTORY;LIST;COST_PER_CASE;TIMEOUT"
                        "TIMEOUTS" ${ARGN})
  if(NOT EXISTS "${ARG_PROGRAM}")
    add_test("${ARG_LABEL}_NOT_BUILT" "${ARG_PROGRAM}")
    set_tests_properties("${ARG_LABEL}_NOT_BUILT" PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    return()
  endif()
  if(NOT EXISTS "${ARG_LIST}" OR "${ARG_PROGRAM}" IS_NEWER_THAN "${ARG_LIST}")
    execute_process(COMMAND "${ARG_PROGRAM}" --gtest_list_tests
                    WORKING_DIRECTORY "${ARG_WORKING_DIRECTORY}"
                    OUTPUT_VARIABLE listing RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${ARG_PROGRAM} --gtest_list_tests failed: ${status}")
    endif()
    # "Suite." heads a suite's cases, each on an indented line; "  # ..." notes follow
    # parameterised names.
    string(REPLACE ";" "\\;" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(suites)
    set(counts)
    set(suite "")
    set(count 0)
    foreach(line IN LISTS lines)
      if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
        if(NOT suite STREQUAL "")
          list(APPEND suites "${suite}")
          list(APPEND counts ${count})
        endif()
        set(suite "${CMAKE_MATCH_1}")
        set(count 0)
      elseif(line MATCHES "^  [^ ]")
        math(EXPR count "${count} + 1")
      endif()
    endforeach()
    if(NOT suite STREQUAL "")
      list(APPEND suites "${suite}")
      list(APPEND counts ${count})
    endif()
    set(text "")
    foreach(suite count IN ZIP_LISTS suites counts)
      string(APPEND text "${suite} ${count}\n")
    endforeach()
    file(WRITE "${ARG_LIST}.tmp" "${text}")
    file(RENAME "${ARG_LIST}.tmp" "${ARG_LIST}")
  endif()
  file(STRINGS "${ARG_LIST}" entries)
  get_filename_component(program_name "${ARG_PROGRAM}" NAME)
  foreach(entry IN LISTS entries)
    string(REGEX MATCH "^(.*) ([0-9]+)$" _ "${entry}")
    set(suite "${CMAKE_MATCH_1}")
    set(count "${CMAKE_MATCH_2}")
    # Suite names are unique within a program; two programs may share one.
    set(name "${suite}")
    get_property(taken GLOBAL PROPERTY "QUORIX_TEST_NAME_${name}" SET)
    if(taken)
      set(name "${suite} (${program_name})")
    endif()
    set_property(GLOBAL PROPERTY "QUORIX_TEST_NAME_${name}" 1)
    math(EXPR cost "${count} * ${ARG_COST_PER_CASE}")
    set(timeout ${ARG_TIMEOUT})
    foreach(named IN LISTS ARG_TIMEOUTS)
      if(named MATCHES "^(.*)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL suite)
        set(timeout ${CMAKE_MATCH_2})
      endif()
    endforeach()
    add_test("${name}" "${ARG_PROGRAM}" "--gtest_filter=${suite}.*")
    set_tests_properties("${name}" PROPERTIES
      LABELS "${ARG_LABEL}" WORKING_DIRECTORY "${ARG_WORKING_DIRECTORY}" COST ${cost}
      TIMEOUT ${timeout})
  endforeach()
endfunction()
