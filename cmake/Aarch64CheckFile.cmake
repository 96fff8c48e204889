# cmake -P Aarch64CheckFile.cmake -- NAME STAMP COMPILER ARGS...: runs the compiler on one file of the
# aarch64 check (see Aarch64Check.cmake) and touches STAMP when it passes. The compiler's own
# diagnostics come first; the failure then names the file that does not compile.
math(EXPR last "${CMAKE_ARGC} - 1")
set(name ${CMAKE_ARGV4})
set(stamp ${CMAKE_ARGV5})
set(command)
foreach(i RANGE 6 ${last})
    list(APPEND command "${CMAKE_ARGV${i}}")
endforeach()
execute_process(COMMAND ${command} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${name} does not compile for aarch64 (${status}); see the diagnostics above")
endif()
file(TOUCH ${stamp})
