# Embedded message catalogues. Each catalogue file is gzip-compressed at build
# time by the embed_assets tool, which writes the source file of its asset
# store: the bytes, the asset names and the functions that the store's header
# (sdk/resources/assets.h, as/plugin/resources/assets.h) declares. Nothing is
# read from disk at run time. The English catalogues, which every process
# loads (the SDK's at start, and the fallback of every language choice), are
# also embedded as the build read them, so that loading them inflates and
# parses nothing; the tool reads them with the program's own records decoder.
add_executable(embed_assets ${CMAKE_SOURCE_DIR}/tools/embed_assets.cpp
                            ${CMAKE_SOURCE_DIR}/src/sdk/i18n/catalogue_file.cpp)
target_compile_options(embed_assets PRIVATE ${AS_WARNINGS})
target_include_directories(embed_assets PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(embed_assets PRIVATE sdk_json ZLIB::ZLIB)

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)

# as_embed_catalogues(OUT_VAR STEM NAMESPACE HEADER SOURCE_DIR PREFIX)
#
# Embeds every *.all.json file of SOURCE_DIR under the asset name PREFIX plus
# the file name, into ${CMAKE_BINARY_DIR}/generated/STEM.cpp, whose path is
# stored in OUT_VAR, and en_US.all.json also as read; the file defines, in
# NAMESPACE, the store functions that HEADER declares. The glob is re-checked
# at build time, so a catalogue that is added later is picked up without a
# manual re-configure.
function(as_embed_catalogues OUT_VAR STEM NAMESPACE HEADER SOURCE_DIR PREFIX)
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
    COMMAND embed_assets ${output} ${NAMESPACE} ${HEADER} ${arguments}
    DEPENDS embed_assets ${catalogues}
    COMMENT "Embedding the catalogues of ${SOURCE_DIR}"
    VERBATIM)
  set(${OUT_VAR} ${output} PARENT_SCOPE)
endfunction()

as_embed_catalogues(sdk_i18n_EXTRA_SOURCES sdk_assets sdk::resources sdk/resources/assets.h
  src/sdk/resources/i18n i18n/resources/)
as_embed_catalogues(as_i18n_EXTRA_SOURCES plugin_assets as::plugin::resources
  as/plugin/resources/assets.h src/as/plugin/resources/i18n as/plugin/i18n/resources/)
