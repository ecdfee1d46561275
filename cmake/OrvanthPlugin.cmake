# The two deliverables. juce_add_plugin makes the plug-in's shared-code target
# "Orvanth" and its wrappers Orvanth_VST3 and Orvanth_Standalone; each wrapper
# is compiled with its own format definitions only. The shared code holds no
# JUCE of its own: it links OrvanthJuce and the editor layer (which brings the
# core and the widgets), where `createPluginFilter` lives.
juce_add_plugin(Orvanth
    PRODUCT_NAME "Orvanth"
    COMPANY_NAME "Dunmoth Kellow"
    BUNDLE_ID "com.dunmothkellow.orvanth"
    PLUGIN_MANUFACTURER_CODE Dnkw
    PLUGIN_CODE Orvt
    VERSION 0.2.40
    FORMATS VST3 Standalone
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Instrument Synth
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_link_libraries(Orvanth
    PUBLIC
        OrvanthJuce
    PRIVATE
        OrvanthUi)

# The standalone program's own application class, in its wrapper only.
file(GLOB_RECURSE ORVANTH_STANDALONE_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/standalone/*.cpp ${CMAKE_SOURCE_DIR}/standalone/*.h)
target_sources(Orvanth_Standalone PRIVATE ${ORVANTH_STANDALONE_SOURCES})
target_include_directories(Orvanth_Standalone PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(Orvanth_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
target_link_libraries(Orvanth_Standalone PRIVATE OrvanthUi juce::juce_recommended_warning_flags)

# The VST3 module exports its three entry points and nothing else.
set(ORVANTH_VST3_EXPORTS "${CMAKE_SOURCE_DIR}/vst3/ModuleExports.map")
target_link_options(Orvanth_VST3 PRIVATE "LINKER:--version-script=${ORVANTH_VST3_EXPORTS}")
set_property(TARGET Orvanth_VST3 APPEND PROPERTY LINK_DEPENDS "${ORVANTH_VST3_EXPORTS}")

# Release deliverables are linked stripped: symbols for debugging come from a
# Debug or RelWithDebInfo build.
foreach(deliverable Orvanth_VST3 Orvanth_Standalone)
    target_link_options(${deliverable} PRIVATE $<$<CONFIG:Release>:LINKER:--strip-all>)
endforeach()

# `cmake --install build` puts the bundle in <prefix>/lib/vst3 and the program
# in <prefix>/bin.
install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:Orvanth_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
    DESTINATION lib/vst3
    USE_SOURCE_PERMISSIONS)
install(TARGETS Orvanth_Standalone RUNTIME DESTINATION bin)
