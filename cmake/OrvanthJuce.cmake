# JUCE, compiled once per build directory into the static library OrvanthJuce.
# The layer libraries, the deliverables, the tests and the tools all link it and
# see the same module headers and settings. JUCE's headers are system headers to
# them and its sources are compiled without warnings, so the warnings a build
# prints are about the project's own code.
add_library(OrvanthJuce STATIC)

target_link_libraries(OrvanthJuce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        juce::juce_recommended_config_flags
        # Debian's JUCE builds its image formats on the system's libpng and libjpeg.
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS)

target_compile_definitions(OrvanthJuce PUBLIC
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
    JUCE_MODAL_LOOPS_PERMITTED=0)

target_compile_options(OrvanthJuce PRIVATE -w)

# In the sanitizer build JUCE's own sources keep every check but the array-bounds
# one: JUCE 7.0.5's GIF decoder indexes out of bounds while decoding its own
# built-in dragging-hand cursor, which any window that shows that cursor loads.
if(ORVANTH_SANITIZE)
    target_compile_options(OrvanthJuce PRIVATE -fno-sanitize=bounds)
endif()

# The modules' own definitions (which modules are there, their settings) and
# include folders reach every target that links OrvanthJuce.
target_compile_definitions(OrvanthJuce INTERFACE $<TARGET_PROPERTY:OrvanthJuce,COMPILE_DEFINITIONS>)
target_include_directories(OrvanthJuce SYSTEM INTERFACE $<TARGET_PROPERTY:OrvanthJuce,INCLUDE_DIRECTORIES>)

set_target_properties(OrvanthJuce PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    VISIBILITY_INLINES_HIDDEN ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
