# Files compiled into every deliverable through JUCE's binary-data generator:
# the factory presets, the preset manifest, the icon and six fonts. The fonts
# come from Debian's fonts-adf-switzera and are copied into the build tree
# under the names the editor looks for; no font file is kept in the repository.
set(ORVANTH_FONT_DIR "/usr/share/fonts/truetype/adf" CACHE PATH "Folder holding the Switzera ADF faces")

set(ORVANTH_FONT_FACES
    "SwitzeraADF-Regular.otf=Sans-Book.otf"
    "SwitzeraADF-Italic.otf=Sans-BookItalic.otf"
    "SwitzeraADF-DemiBold.otf=Sans-Semibold.otf"
    "SwitzeraADF-Bold.otf=Sans-Bold.otf"
    "SwitzeraADF-Ext.otf=SansWide-Book.otf"
    "SwitzeraADF-BoldExt.otf=SansWide-Bold.otf")

set(ORVANTH_FONT_BUILD_DIR "${CMAKE_BINARY_DIR}/resources/fonts")
file(MAKE_DIRECTORY "${ORVANTH_FONT_BUILD_DIR}")
set(ORVANTH_FONT_FILES)
foreach(pair IN LISTS ORVANTH_FONT_FACES)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 installed)
    list(GET pair 1 embedded)
    if(NOT EXISTS "${ORVANTH_FONT_DIR}/${installed}")
        message(FATAL_ERROR "${ORVANTH_FONT_DIR}/${installed} is missing: install the package fonts-adf-switzera")
    endif()
    configure_file("${ORVANTH_FONT_DIR}/${installed}" "${ORVANTH_FONT_BUILD_DIR}/${embedded}" COPYONLY)
    list(APPEND ORVANTH_FONT_FILES "${ORVANTH_FONT_BUILD_DIR}/${embedded}")
endforeach()

file(GLOB ORVANTH_PRESET_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/presets/*.xml)
set(ORVANTH_RESOURCE_FILES
    ${CMAKE_SOURCE_DIR}/resources/manifest.xml
    ${CMAKE_SOURCE_DIR}/resources/icon_1024.png
    ${ORVANTH_PRESET_FILES}
    ${ORVANTH_FONT_FILES})

# The generator only reruns when its file list is rewritten at configure time,
# so an edited resource must trigger a configure.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ORVANTH_RESOURCE_FILES})

juce_add_binary_data(OrvanthBinaryData SOURCES ${ORVANTH_RESOURCE_FILES})
set_target_properties(OrvanthBinaryData PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
