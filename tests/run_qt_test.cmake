# Runs one Qt Test program. When it passes but skipped any of its cases, it
# ends with a "Skipped" line that CTest takes as a skip, so that a skip never
# counts as a pass; a failure is a failure whatever else it skipped.
# cmake -DPROGRAM=path -P run_qt_test.cmake

cmake_minimum_required(VERSION 3.22)

execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed (exit status ${result})")
endif()
if(output MATCHES "(^|\n)SKIP   : ")
  message("Skipped: some cases of ${PROGRAM} did not run")
endif()
