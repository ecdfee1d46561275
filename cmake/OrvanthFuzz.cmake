# libFuzzer targets, one per entry point that reads what a user or host hands
# over (off by default; clang only). tools/run-fuzz.sh builds them with the
# sanitizers and runs each for a fixed number of inputs on its seed corpus.
#
# Coverage reaches into the libraries when they are compiled with
# -fsanitize=fuzzer-no-link (CMAKE_C_FLAGS / CMAKE_CXX_FLAGS, as run-fuzz.sh
# sets them); otherwise only the targets' own code guides the fuzzer.
option(ORVANTH_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(ORVANTH_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "ORVANTH_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
    endif()

    if(NOT CMAKE_CXX_FLAGS MATCHES "fuzzer-no-link")
        message(WARNING "ORVANTH_FUZZ without -fsanitize=fuzzer-no-link in CMAKE_CXX_FLAGS: the libraries are not instrumented")
    endif()

    # target, source, libraries
    set(ORVANTH_FUZZ_TARGETS
        "orvanth_fuzz_state_blob|FuzzStateBlob.cpp|OrvanthCore"
        "orvanth_fuzz_state_xml|FuzzStateXml.cpp|OrvanthCore"
        "orvanth_fuzz_preset_file|FuzzPresetFile.cpp|OrvanthCore"
        "orvanth_fuzz_manifest|FuzzManifest.cpp|OrvanthCore"
        "orvanth_fuzz_theme|FuzzTheme.cpp|OrvanthUi"
        "orvanth_fuzz_settings_file|FuzzSettingsFile.cpp|OrvanthCore"
        "orvanth_fuzz_text_fields|FuzzTextFields.cpp|OrvanthCore")

    add_custom_target(orvanth_fuzz)

    foreach(entry IN LISTS ORVANTH_FUZZ_TARGETS)
        string(REPLACE "|" ";" fields "${entry}")
        list(GET fields 0 target)
        list(GET fields 1 source)
        list(GET fields 2 library)

        add_executable(${target} ${CMAKE_SOURCE_DIR}/fuzz/${source})
        target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
        target_link_libraries(${target} PRIVATE ${library} juce::juce_recommended_warning_flags)
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
        target_link_options(${target} PRIVATE -fsanitize=fuzzer)
        set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
        add_dependencies(orvanth_fuzz ${target})
    endforeach()
endif()
