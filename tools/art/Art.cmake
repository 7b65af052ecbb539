# Art: every SVG under assets/art/ becomes a PNG in the build tree (never committed) plus one JSON
# sprite index the game reads at run time. SVGs are drawn at the 1080p reference scale of 100 px per
# world unit and rasterised at 2x (200 px per unit) for high-DPI screens. Sprite names are the file
# stems and must be unique. The root <svg> may carry data-pivot="x y" (normalised, from the
# bottom-left; default "0.5 0.5") and data-border="l b r t" (nine-slice borders in whole reference
# pixels) and data-atlas="group" (placed on one atlas page with the sprites named "group_*").
find_program(BF_RSVG_CONVERT rsvg-convert)
file(GLOB_RECURSE BF_ART_SVGS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/art/*.svg)
list(SORT BF_ART_SVGS)
set(BF_ART_OUT ${CMAKE_BINARY_DIR}/art)
set(BF_ART_PNGS "")
set(BF_ART_STEMS "")
if(BF_ART_SVGS AND NOT BF_RSVG_CONVERT)
  message(FATAL_ERROR "art: rsvg-convert is needed to rasterise assets/art (Debian package librsvg2-bin)")
endif()
foreach(svg ${BF_ART_SVGS})
  get_filename_component(stem ${svg} NAME_WE)
  if(stem IN_LIST BF_ART_STEMS)
    message(FATAL_ERROR "art: two SVG files are named '${stem}' (sprite names must be unique): ${svg}")
  endif()
  list(APPEND BF_ART_STEMS ${stem})
  set(png ${BF_ART_OUT}/${stem}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${BF_ART_OUT}
    COMMAND ${BF_RSVG_CONVERT} --zoom 2 --format png --output ${png} ${svg}
    DEPENDS ${svg}
    COMMENT "Rasterising ${stem}.svg"
    VERBATIM)
  list(APPEND BF_ART_PNGS ${png})
endforeach()

set(BF_ART_INDEX ${BF_ART_OUT}/sprites.json)
string(REPLACE ";" "|" BF_ART_SVG_ARG "${BF_ART_SVGS}")
add_custom_command(OUTPUT ${BF_ART_INDEX}
  COMMAND ${CMAKE_COMMAND} -DOUT=${BF_ART_INDEX} "-DSVGS=${BF_ART_SVG_ARG}" -DPPU=200 -DZOOM=2
          -P ${CMAKE_CURRENT_SOURCE_DIR}/art/WriteSpriteIndex.cmake
  DEPENDS ${BF_ART_SVGS} ${CMAKE_CURRENT_SOURCE_DIR}/art/WriteSpriteIndex.cmake
  COMMENT "Writing the sprite index"
  VERBATIM)
add_custom_target(art ALL DEPENDS ${BF_ART_PNGS} ${BF_ART_INDEX})

# A small pixel probe for the screenshot tests: prints or checks pixel colours of a PNG.
if(NOT EMSCRIPTEN)
  add_executable(bf_png_probe ${CMAKE_CURRENT_SOURCE_DIR}/art/png_probe.cpp)
  target_include_directories(bf_png_probe SYSTEM PRIVATE ${BF_STB_INCLUDE})
endif()
