# Embedded message catalogues. Each catalogue file is gzip-compressed at build
# time by the embed_assets tool, which writes a source file holding the bytes
# and the asset names; the stores in sdk/resources and as/plugin/resources
# read them from there, so nothing is read from disk at run time. The English
# catalogues, which every process loads (the SDK's at start, and the fallback
# of every language choice), are also embedded as the build read them, so
# that loading them inflates and parses nothing.
add_executable(embed_assets ${CMAKE_SOURCE_DIR}/tools/embed_assets.cpp)
target_compile_options(embed_assets PRIVATE ${AS_WARNINGS})
target_link_libraries(embed_assets PRIVATE ZLIB::ZLIB nlohmann_json::nlohmann_json)

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)

# as_embed_catalogues(OUT_VAR STEM NAMESPACE SOURCE_DIR PREFIX)
#
# Embeds every *.all.json file of SOURCE_DIR under the asset name PREFIX plus
# the file name, into ${CMAKE_BINARY_DIR}/generated/STEM.cpp, whose path is
# stored in OUT_VAR, and en_US.all.json also as read. The glob is re-checked
# at build time, so a catalogue that is added later is picked up without a
# manual re-configure.
function(as_embed_catalogues OUT_VAR STEM NAMESPACE SOURCE_DIR PREFIX)
  file(GLOB catalogues CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${SOURCE_DIR}/*.all.json)
  list(SORT catalogues)
  set(output ${CMAKE_BINARY_DIR}/generated/${STEM}.cpp)
  set(arguments --entries "${PREFIX}en_US.all.json")
  foreach(catalogue IN LISTS catalogues)
    get_filename_component(file_name ${catalogue} NAME)
    list(APPEND arguments "${PREFIX}${file_name}=${catalogue}")
  endforeach()
  add_custom_command(
    OUTPUT ${output}
    COMMAND embed_assets ${output} ${NAMESPACE} ${arguments}
    DEPENDS embed_assets ${catalogues}
    COMMENT "Embedding the catalogues of ${SOURCE_DIR}"
    VERBATIM)
  set(${OUT_VAR} ${output} PARENT_SCOPE)
endfunction()

as_embed_catalogues(sdk_i18n_EXTRA_SOURCES sdk_assets sdk::resources::generated
  src/sdk/resources/i18n i18n/resources/)
as_embed_catalogues(as_i18n_EXTRA_SOURCES plugin_assets as::plugin::resources::generated
  src/as/plugin/resources/i18n as/plugin/i18n/resources/)
