# Browser link settings for the game executable: WebGL 2 (GL ES 3.0), OpenAL, exceptions for the
# error boundary, a growing heap, and one preloaded package with the data assets, the generated art
# and sounds, and the bundled CJK font. The page (tools/web/index.html) is our own, so only the .js
# is emitted.
set(BREADFRONT_WEB_GENERATED "" CACHE PATH "Native build tree holding the generated art and sounds")
set(BREADFRONT_WEB_SOUNDS "" CACHE PATH "Sounds for the page (Ogg Vorbis); empty: the generated WAV files")
set(BREADFRONT_WEB_FONT "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc" CACHE FILEPATH "CJK font bundled into the page")
set_target_properties(breadfront PROPERTIES SUFFIX ".js")
target_link_options(breadfront PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sTOTAL_STACK=1048576
  # Preferences are kept in the browser's IndexedDB: the page mounts it over SDL's folder.
  -lidbfs.js "SHELL:-sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  # The example battle scripts, so a page can be given one (?args=--script /examples/...).
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/examples@/examples"
  "SHELL:--preload-file ${BREADFRONT_WEB_FONT}@/fonts/wqy-microhei.ttc")
set(bf_packaged ${CMAKE_SOURCE_DIR}/assets ${CMAKE_SOURCE_DIR}/examples)
foreach(dir art sounds)
  set(src "")
  if(BREADFRONT_WEB_GENERATED AND EXISTS ${BREADFRONT_WEB_GENERATED}/${dir})
    set(src ${BREADFRONT_WEB_GENERATED}/${dir})
  endif()
  if(dir STREQUAL "sounds" AND BREADFRONT_WEB_SOUNDS)
    set(src ${BREADFRONT_WEB_SOUNDS})
  endif()
  if(src AND EXISTS ${src})
    target_link_options(breadfront PRIVATE "SHELL:--preload-file ${src}@/generated/${dir}")
    list(APPEND bf_packaged ${src})
  else()
    message(WARNING "web: no generated ${dir} in '${BREADFRONT_WEB_GENERATED}'; the page will lack them")
  endif()
endforeach()
# The package is written when linking: relink whenever a packaged file is added, removed or changed,
# not only when code changes.
set(bf_packaged_files ${BREADFRONT_WEB_FONT})
foreach(dir ${bf_packaged})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dir}/*)
  list(APPEND bf_packaged_files ${files})
endforeach()
set_property(TARGET breadfront APPEND PROPERTY LINK_DEPENDS ${bf_packaged_files})
