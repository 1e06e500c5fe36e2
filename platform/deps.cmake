# Outside libraries of the stand-in's GDI part: FreeType and fontconfig for
# fonts, libpng for pictures. Linked privately: callers see only win/*.h.
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(PNG REQUIRED)
target_link_libraries(zrwin PRIVATE Freetype::Freetype Fontconfig::Fontconfig PNG::PNG)

# Tests that read what the GDI part writes with independent tools.
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/gdi/CMakeLists.txt)
  add_subdirectory(${CMAKE_CURRENT_SOURCE_DIR}/tests/gdi)
endif()
