# The plug-in. juce_add_plugin makes a static library target "Orvanth" that
# holds JUCE and all of the system's code, compiled once; the VST3 bundle, the
# standalone program, the tests and the benchmarks all link it.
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

target_sources(Orvanth PRIVATE
    ${ORVANTH_CORE_SOURCES}
    ${ORVANTH_WIDGETS_SOURCES}
    ${ORVANTH_UI_SOURCES}
    ${ORVANTH_STANDALONE_SOURCES})

target_include_directories(Orvanth PRIVATE ${CMAKE_SOURCE_DIR})

target_compile_definitions(Orvanth
    PUBLIC
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_USE_MP3AUDIOFORMAT=0
        JUCE_ALSA=1
        JUCE_JACK=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)

target_link_libraries(Orvanth
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# Everything that links the shared code (tests, benchmarks) sees JUCE's headers
# and module definitions as the plug-in does, without compiling JUCE again.
target_compile_definitions(Orvanth INTERFACE $<TARGET_PROPERTY:Orvanth,COMPILE_DEFINITIONS>)
target_include_directories(Orvanth INTERFACE $<TARGET_PROPERTY:Orvanth,INCLUDE_DIRECTORIES>)
set_target_properties(Orvanth PROPERTIES
    VISIBILITY_INLINES_HIDDEN ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
