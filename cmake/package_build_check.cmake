# Read by cpack before it packs: the package holds only a binary of a Release build
# without sanitizers or fuzzing instrumentation (make package configures such a build).
if(NOT CPACK_VASKET_BUILD_TYPE STREQUAL "Release" OR CPACK_VASKET_INSTRUMENTED)
  message(FATAL_ERROR "vasket is packed only from a Release build without sanitizers: run make package")
endif()
