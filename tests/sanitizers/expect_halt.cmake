# Runs the planted-fault program in one mode and passes only when the sanitizer
# reported the fault and failed the program: a non-zero exit, the expected
# report, and no "survived" line from after the fault (a leak is reported at
# exit, after that line: AT_EXIT skips that part).
#   cmake -DPROGRAM=... -DFAULT=... -DREPORT=<regex> [-DAT_EXIT=ON] [-DENVIRONMENT=VAR=value] -P expect_halt.cmake
set(command "${PROGRAM}" "${FAULT}")
if(ENVIRONMENT)
    set(command "${CMAKE_COMMAND}" -E env "${ENVIRONMENT}" ${command})
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE exit_code OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(exit_code EQUAL 0)
    message(FATAL_ERROR "the ${FAULT} fault did not fail the program:\n${all}")
endif()
if(NOT AT_EXIT AND all MATCHES "survived")
    message(FATAL_ERROR "the program kept running after the ${FAULT} fault:\n${all}")
endif()
if(NOT all MATCHES "${REPORT}")
    message(FATAL_ERROR "no report matching '${REPORT}' for the ${FAULT} fault:\n${all}")
endif()
message(STATUS "${FAULT}: reported and stopped (exit ${exit_code})")
