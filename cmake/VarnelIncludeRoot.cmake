# One include root for the whole tree: every include names its folder from here ("api/ApiError.h",
# "model/TDnsZone.h", "component/zone/ZoneSaver.h", "VarnelVersion.h"), the same way in every target. Every library
# links varnel_include_root instead of adding folders of its own.
configure_file(${CMAKE_CURRENT_LIST_DIR}/VarnelVersion.h.in ${PROJECT_BINARY_DIR}/generated/VarnelVersion.h @ONLY)
add_library(varnel_include_root INTERFACE)
target_include_directories(varnel_include_root INTERFACE
  ${PROJECT_SOURCE_DIR}/sources
  ${PROJECT_SOURCE_DIR}
  ${PROJECT_BINARY_DIR}/generated)
