# The system's own sources, one folder per layer. Files are picked up by
# folder so that adding a source file needs no edit here.
file(GLOB ORVANTH_CORE_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/core/*.cpp ${CMAKE_SOURCE_DIR}/core/*.h)
file(GLOB ORVANTH_WIDGETS_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/widgets/*.cpp ${CMAKE_SOURCE_DIR}/widgets/*.h)
file(GLOB ORVANTH_UI_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/ui/*.cpp ${CMAKE_SOURCE_DIR}/ui/*.h)
file(GLOB ORVANTH_STANDALONE_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/standalone/*.cpp ${CMAKE_SOURCE_DIR}/standalone/*.h)
