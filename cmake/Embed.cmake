# Turns asset files into byte arrays linked into the program (GCC 12 has no #embed).
# vantorell_embed(<target> <symbol> <file>) adds a source that defines
#   extern const std::span<const std::uint8_t> <symbol>;
# declared by including "assets/<symbol>.h".
function(vantorell_embed target symbol file)
  set(out_dir "${CMAKE_BINARY_DIR}/generated/assets")
  set(cpp "${out_dir}/${symbol}.cpp")
  set(hdr "${out_dir}/${symbol}.h")
  add_custom_command(
    OUTPUT "${cpp}" "${hdr}"
    COMMAND ${CMAKE_COMMAND} -DSYMBOL=${symbol} -DINPUT=${file} -DOUT_CPP=${cpp} -DOUT_H=${hdr}
            -P "${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake"
    DEPENDS "${file}" "${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake"
    COMMENT "Embedding ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE "${cpp}" "${hdr}")
  target_include_directories(${target} PUBLIC "${CMAKE_BINARY_DIR}/generated")
endfunction()
