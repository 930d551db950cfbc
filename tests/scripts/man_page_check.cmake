# Checks of the manual page, run by CTest as `cmake -P` scripts.
#
#   -DCHECK=groff    -DGROFF=<groff> -DPAGE=<man/vasket.1>
#       groff formats the page without a single warning, for its default device
#       and for UTF-8 terminals.
#   -DCHECK=options  -DVASKET=<binary> -DPAGE=<man/vasket.1>
#       every option word that `vasket -H` lists has an entry of its own under
#       OPTIONS: it stands in the tag of a .TP paragraph there.

if(CHECK STREQUAL "groff")
  # groff's default device, then the terminal device that man uses in UTF-8.
  foreach(device "" -Tutf8)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${GROFF} -man ${device} -ww -z ${PAGE}
      RESULT_VARIABLE status
      ERROR_VARIABLE warnings)
    if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
      message(FATAL_ERROR "groff -man ${device} -ww -z: status ${status}\n${warnings}")
    endif()
  endforeach()

elseif(CHECK STREQUAL "options")
  execute_process(COMMAND ${VASKET} -H RESULT_VARIABLE status OUTPUT_VARIABLE overview)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "vasket -H: status ${status}")
  endif()

  # The OPTIONS section: from its heading to the next section heading.
  file(READ ${PAGE} page)
  string(FIND "${page}" "\n.SH OPTIONS\n" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "${PAGE} has no OPTIONS section")
  endif()
  string(SUBSTRING "${page}" ${start} -1 options)
  string(SUBSTRING "${options}" 1 -1 options)
  string(FIND "${options}" "\n.SH " end)
  string(SUBSTRING "${options}" 0 ${end} options)
  # An entry is a .TP paragraph; its tag is the line after the macro.
  string(REGEX MATCHALL "\n\\.TP\n[^\n]*" tags "${options}")
  string(JOIN "\n" tags ${tags})

  # Each entry of the overview starts with its option words: "-c", "-e[s/d,#,b,r]",
  # "-40/-80/-max". The letters in brackets are not option words of their own.
  string(REPLACE "\n" ";" lines "${overview}")
  set(words "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^ (-[^ ]+)")
      string(REGEX REPLACE "\\[[^]]*\\]" "" form "${CMAKE_MATCH_1}")
      string(REPLACE "/" ";" forms "${form}")
      list(APPEND words ${forms})
    endif()
  endforeach()
  if(words STREQUAL "")
    message(FATAL_ERROR "no option words found in the output of vasket -H:\n${overview}")
  endif()

  # In the page an option word is written \-word, and no letter or digit follows
  # it (so "-c" is not found in "-crc"). It must stand in the tag of an entry.
  set(missing "")
  foreach(word IN LISTS words)
    string(SUBSTRING "${word}" 1 -1 name)
    if(NOT "${tags}\n" MATCHES "\\\\-${name}[^A-Za-z0-9]")
      list(APPEND missing ${word})
    endif()
  endforeach()
  if(NOT missing STREQUAL "")
    message(FATAL_ERROR "option words of vasket -H missing under OPTIONS in ${PAGE}: ${missing}")
  endif()

else()
  message(FATAL_ERROR "CHECK must be groff or options")
endif()
