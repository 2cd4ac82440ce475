# cmake -DFOLDER=<folder> -DOWN=<module folder name> -DALLOWED=<folder names> -DSTAMP=<file>
#       -P CheckIncludes.cmake
# Fails when a source under FOLDER includes a bridge header of a module it does not name:
# an include up the layers.  Touches STAMP when all is well.
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE files ${FOLDER}/*.h ${FOLDER}/*.cpp)
set(wrong "")
foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^#include \"bridge/[^/]+/")
    foreach(line ${lines})
        string(REGEX REPLACE "^#include \"bridge/([^/]+)/.*" "\\1" used "${line}")
        if(NOT used STREQUAL OWN AND NOT used IN_LIST ALLOWED)
            string(APPEND wrong "  ${f}: ${line}\n")
        endif()
    endforeach()
endforeach()
if(wrong)
    message(FATAL_ERROR "includes up the layers (allowed besides ${OWN}: ${ALLOWED}):\n${wrong}")
endif()
file(TOUCH ${STAMP})
