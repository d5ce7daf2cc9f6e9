# Runs a freedesktop validator and fails on anything it reports; says
# "Skipped" when the validator is not installed.
# cmake -DTOOL=program -DPACKAGE=package "-DARGUMENTS=a|b|c" -P run_validator.cmake

cmake_minimum_required(VERSION 3.22)

find_program(tool_path ${TOOL})
if(NOT tool_path)
  message("Skipped: ${TOOL} is not installed (package ${PACKAGE})")
  return()
endif()

string(REPLACE "|" ";" arguments "${ARGUMENTS}")
execute_process(COMMAND ${tool_path} ${arguments}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")
# desktop-file-validate says nothing about a clean file and exits 0 even
# after warnings; appstreamcli --strict fails on warnings and infos itself.
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TOOL} failed (exit status ${result})")
endif()
if(TOOL STREQUAL "desktop-file-validate" AND NOT output STREQUAL "")
  message(FATAL_ERROR "${TOOL} reported problems")
endif()
