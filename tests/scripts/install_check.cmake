# Installs the build below a scratch DESTDIR with the prefix /usr, as the package does,
# and checks that exactly the binary, the manual page (once man/vasket.1 exists) and the
# bash completion land there, and that the installed binary runs.
# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DSCRATCH=... -P install_check.cmake
file(REMOVE_RECURSE ${SCRATCH})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${SCRATCH}
                        ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
                RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${log}")
endif()

set(expected usr/bin/vasket usr/share/bash-completion/completions/vasket)
if(EXISTS ${SOURCE_DIR}/man/vasket.1)
  list(APPEND expected usr/share/man/man1/vasket.1)
endif()
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${SCRATCH} ${SCRATCH}/*)
list(SORT expected)
list(SORT installed)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed files:\n  ${installed}\nexpected:\n  ${expected}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                        ${SOURCE_DIR}/completion/vasket.bash
                        ${SCRATCH}/usr/share/bash-completion/completions/vasket
                RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "the installed completion is not completion/vasket.bash")
endif()

execute_process(COMMAND ${SCRATCH}/usr/bin/vasket -V RESULT_VARIABLE status OUTPUT_VARIABLE banner)
if(NOT status EQUAL 0 OR NOT banner STREQUAL " vasket 0.95-beta 5-dos\n\n")
  message(FATAL_ERROR "installed vasket -V gave status ${status} and:\n${banner}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
