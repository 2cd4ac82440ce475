# The report folder of a ThreadSanitizer tree, run as a test (tests/CMakeLists.txt):
#   cmake -DMODE=clear -DFOLDER=<folder> -P SanitizerReports.cmake   empties it before a run
#   cmake -DMODE=check -DFOLDER=<folder> -P SanitizerReports.cmake   fails showing its reports
# The sanitizer writes nothing where its folder is missing, so clear leaves an empty one.
if(MODE STREQUAL "clear")
    file(REMOVE_RECURSE ${FOLDER})
    file(MAKE_DIRECTORY ${FOLDER})
elseif(MODE STREQUAL "check")
    file(GLOB reports ${FOLDER}/*)
    if(reports)
        foreach(report ${reports})
            file(READ ${report} text)
            message("${report}:\n${text}")
        endforeach()
        message(FATAL_ERROR "ThreadSanitizer reported the races above")
    endif()
else()
    message(FATAL_ERROR "MODE is clear or check")
endif()
