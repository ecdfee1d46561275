# Installs a build into a scratch prefix and checks that the deliverables land
# where hosts and users look: the bundle in lib/vst3, the program in bin.
# Run as: cmake -DBUILD_DIR=<build> -DCONFIG=<config> -P CheckInstall.cmake
set(prefix "${BUILD_DIR}/install-check")
file(REMOVE_RECURSE "${prefix}")

execute_process(
    COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}" --config "${CONFIG}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

file(GLOB module "${prefix}/lib/vst3/Orvanth.vst3/Contents/*-linux/Orvanth.so")
if(NOT module)
    message(FATAL_ERROR "no lib/vst3/Orvanth.vst3/Contents/<arch>-linux/Orvanth.so under the prefix:\n${output}")
endif()

set(program "${prefix}/bin/Orvanth")
if(NOT EXISTS "${program}" OR IS_DIRECTORY "${program}")
    message(FATAL_ERROR "no bin/Orvanth under the prefix:\n${output}")
endif()
execute_process(COMMAND test -x "${program}" RESULT_VARIABLE notExecutable)
if(notExecutable)
    message(FATAL_ERROR "bin/Orvanth is not executable")
endif()

file(REMOVE_RECURSE "${prefix}")
