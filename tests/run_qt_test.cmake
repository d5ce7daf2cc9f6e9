# Runs one Qt Test program. When it passes but skipped any of its cases, it
# ends with a "Skipped" line that CTest takes as a skip, so that a skip never
# counts as a pass; a failure is a failure whatever else it skipped.
# cmake -DPROGRAM=path -P run_qt_test.cmake

cmake_minimum_required(VERSION 3.22)

# Recovery journals go to a state folder of the program's own, never the
# user's.
set(state "${PROGRAM}.state")
file(REMOVE_RECURSE "${state}")
file(MAKE_DIRECTORY "${state}")
set(ENV{XDG_STATE_HOME} "${state}")
execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(REMOVE_RECURSE "${state}")
message("${output}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed (exit status ${result})")
endif()
if(output MATCHES "(^|\n)SKIP   : ")
  message("Skipped: some cases of ${PROGRAM} did not run")
endif()
