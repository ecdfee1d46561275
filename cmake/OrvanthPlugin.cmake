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
