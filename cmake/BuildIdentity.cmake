# The build identity: a digest of the sources that go into the program, its
# modules and the Word-conversion control, and of how they were built. Each
# of them carries it (platform/base/BuildIdentity.h), and the program loads
# only a library that carries its own, so a module built from other code is
# refused rather than run against code it was not built with.
#
# Included, it makes the object library tessaview_build_identity, whose
# source is written at every build and changes only with the digest, so an
# unchanged tree relinks nothing. Run as a script (cmake -P) it writes that
# source.
if(CMAKE_SCRIPT_MODE_FILE)
  # Every file of the folders the binaries are made from, by name and
  # content, in a fixed order; then how the build was set up.
  file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}"
    "${SOURCE_DIR}/app/*" "${SOURCE_DIR}/platform/*" "${SOURCE_DIR}/control/*" "${SOURCE_DIR}/cmake/*")
  list(APPEND sources CMakeLists.txt scripts/help-pages data/help/command-line.html)
  list(SORT sources)
  set(listing "")
  foreach(source IN LISTS sources)
    file(SHA256 "${SOURCE_DIR}/${source}" digest)
    string(APPEND listing "${digest} ${source}\n")
  endforeach()
  file(READ "${SETUP_FILE}" setup)
  string(SHA256 identity "${listing}${setup}")
  set(text "// Made at build time by cmake/BuildIdentity.cmake: do not edit.
// The identity lies in a section of its own, where the program reads it
// from a library's file before loading it.
namespace {
__attribute__((section(\".tessaview_build\"), used)) const char kBuildIdentity[] = \"${identity}\";
}

__attribute__((visibility(\"hidden\"))) const char* ThisBuildIdentity()
{
    return kBuildIdentity;
}
")
  set(old "")
  if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${OUTPUT}" "${text}")
  endif()
  return()
endif()

include_guard(GLOBAL)
set(TESSAVIEW_BUILD_IDENTITY_SOURCE ${PROJECT_BINARY_DIR}/BuildIdentity.cpp)
set(TESSAVIEW_BUILD_SETUP_FILE ${PROJECT_BINARY_DIR}/BuildSetup.txt)
# What else makes two builds of the same sources differ.
file(CONFIGURE OUTPUT ${TESSAVIEW_BUILD_SETUP_FILE} CONTENT
"version ${PROJECT_VERSION}
compiler ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}
build type ${CMAKE_BUILD_TYPE}
flags ${CMAKE_CXX_FLAGS} | ${CMAKE_CXX_FLAGS_RELWITHDEBINFO} | ${CMAKE_CXX_FLAGS_RELEASE} | ${CMAKE_CXX_FLAGS_DEBUG}
windows ${TESSAVIEW_GUI}
sanitize ${TESSAVIEW_SANITIZE}
fuzz ${TESSAVIEW_FUZZ}
Qt ${Qt6_VERSION}
")
add_custom_target(tessaview_build_identity_source
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DSETUP_FILE=${TESSAVIEW_BUILD_SETUP_FILE}
          -DOUTPUT=${TESSAVIEW_BUILD_IDENTITY_SOURCE} -P ${CMAKE_CURRENT_LIST_FILE}
  BYPRODUCTS ${TESSAVIEW_BUILD_IDENTITY_SOURCE}
  COMMENT "Taking the build identity from the sources"
  VERBATIM)
add_library(tessaview_build_identity OBJECT ${TESSAVIEW_BUILD_IDENTITY_SOURCE})
add_dependencies(tessaview_build_identity tessaview_build_identity_source)
