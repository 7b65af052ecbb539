# Sounds: the synthesiser renders every recipe under assets/sounds/recipes into BUILD/sounds/*.wav
# at build time. Recorded files dropped into assets/sounds/files/ win at run time; nothing
# generated is committed.
if(CMAKE_CROSSCOMPILING)
  # A browser build runs the host's synthesiser (build the desktop tree first) and packages its
  # output; the tool itself is not built for the target.
  set(BF_SYNTH_EXE "" CACHE FILEPATH "Host-built breadfront_synth for cross builds")
else()
  add_executable(breadfront_synth ${CMAKE_CURRENT_LIST_DIR}/Synth.cpp)
  target_link_libraries(breadfront_synth PRIVATE nlohmann_json::nlohmann_json)
  target_compile_options(breadfront_synth PRIVATE -O2 ${BF_WARNINGS})
  set(BF_SYNTH_EXE $<TARGET_FILE:breadfront_synth>)
endif()

file(GLOB BF_SOUND_RECIPES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/sounds/recipes/*.json)
set(BF_SOUND_OUT ${CMAKE_BINARY_DIR}/sounds)
set(BF_SOUND_STAMP ${BF_SOUND_OUT}/.stamp)
if(BF_SYNTH_EXE)
  add_custom_command(
    OUTPUT ${BF_SOUND_STAMP}
    COMMAND ${BF_SYNTH_EXE} --recipes ${CMAKE_SOURCE_DIR}/assets/sounds/recipes --out ${BF_SOUND_OUT}
    COMMAND ${CMAKE_COMMAND} -E touch ${BF_SOUND_STAMP}
    DEPENDS ${BF_SOUND_RECIPES} $<$<NOT:$<BOOL:${CMAKE_CROSSCOMPILING}>>:breadfront_synth>
    COMMENT "Rendering sounds from recipes"
    VERBATIM)
  add_custom_target(sounds ALL DEPENDS ${BF_SOUND_STAMP})
endif()
