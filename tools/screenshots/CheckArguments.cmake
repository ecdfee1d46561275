# Runs the screenshot tool with one set of arguments in an empty folder and checks its
# answer: the exit code, the usage on the expected stream (stdout for a request of it,
# stderr with the reason for a refusal), and that nothing was written in the folder.
# cmake -DTOOL=<OrvanthScreenshots> -DARGS=<arguments, "|" between them> -DEXPECT=help|refusal
#       -DWORK_DIR=<folder> -P CheckArguments.cmake
cmake_minimum_required(VERSION 3.22)
string(REPLACE "|" ";" args "${ARGS}")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND "${TOOL}" ${args}
    WORKING_DIRECTORY "${WORK_DIR}"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)

set(usage "usage: OrvanthScreenshots [[]<folder>[]].*--readme <file.png>.*--help")
if(EXPECT STREQUAL "help")
    if(NOT result EQUAL 0 OR NOT out MATCHES "^${usage}" OR NOT err STREQUAL "")
        message(FATAL_ERROR "'${ARGS}': exit ${result}, the usage on stdout and nothing on stderr expected\nstdout: ${out}\nstderr: ${err}")
    endif()
else()
    if(result EQUAL 0 OR NOT result MATCHES "^[0-9]+$" OR NOT err MATCHES "^OrvanthScreenshots: [^\n]+\n${usage}" OR NOT out STREQUAL "")
        message(FATAL_ERROR "'${ARGS}': exit ${result}, a refusal with the usage on stderr expected\nstdout: ${out}\nstderr: ${err}")
    endif()
endif()

file(GLOB written "${WORK_DIR}/*")
if(written)
    message(FATAL_ERROR "'${ARGS}' wrote into the working folder: ${written}")
endif()
message(STATUS "'${ARGS}': ${EXPECT} as expected")
