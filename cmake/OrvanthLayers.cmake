# The system's three layers, each a static library of its folder's sources,
# subfolders included, so that adding a file needs no edit here:
#   OrvanthCore     core/     parameters, processor, voice engine, state, presets
#   OrvanthWidgets  widgets/  the control library; JUCE only
#   OrvanthUi       ui/       the editor; stands on both
# Core links nothing of the other two and widgets nothing of the system's own,
# so a call across a forbidden line fails to link; the LayerIncludes test also
# refuses an include across one.
function(orvanth_add_layer target folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target}
        PUBLIC
            OrvanthJuce
            juce::juce_recommended_warning_flags)
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        VISIBILITY_INLINES_HIDDEN ON
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
endfunction()

orvanth_add_layer(OrvanthCore core)
target_link_libraries(OrvanthCore PRIVATE OrvanthBinaryData)
# Without the SSE paths the DSP runs the portable code behind them (core/dsp/SsePath.h), here and
# in everything that links the core, so that the tests can check it against the recorded renders.
if(NOT ORVANTH_DSP_SSE)
    target_compile_definitions(OrvanthCore PUBLIC ORVANTH_NO_SSE=1)
endif()
# A product and a sum are never fused into one rounding, as a compiler may do where the processor
# has fused multiply-add (ARM; x86 built for more than its baseline): every build plays the
# samples of the recorded renders, and a kernel written once over the value type keeps its float
# and its SIMD form alike.
target_compile_options(OrvanthCore PUBLIC -ffp-contract=off)

# The voice's block loops (core/dsp) vectorise only when the compiler may work out both arms of
# a select and keep the one chosen, and may take a square root without errno: the audio thread
# never enables floating-point traps nor reads errno, so results stay the same to the bit. This
# is not -ffast-math: no value-changing optimisation is allowed.
file(GLOB ORVANTH_DSP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/core/dsp/*.cpp)
set_source_files_properties(${ORVANTH_DSP_SOURCES} PROPERTIES COMPILE_OPTIONS "-fno-trapping-math;-fno-math-errno")

orvanth_add_layer(OrvanthWidgets widgets)

orvanth_add_layer(OrvanthUi ui)
target_link_libraries(OrvanthUi PUBLIC OrvanthCore OrvanthWidgets PRIVATE OrvanthBinaryData)
# The about section shows the product's version.
target_compile_definitions(OrvanthUi PRIVATE ORVANTH_VERSION_STRING="${PROJECT_VERSION}")
