# Checks of the manual page, run by CTest as `cmake -P` scripts.
#
#   -DCHECK=groff    -DGROFF=<groff> -DPAGE=<man/vasket.1>
#       groff formats the page without a single warning, for its default device
#       and for UTF-8 terminals.
#   -DCHECK=options  -DVASKET=<binary> -DPAGE=<man/vasket.1>
#       every option word that `vasket -H` lists has an entry of its own under
#       OPTIONS: it stands in the tag of a .TP paragraph there.
#   -DCHECK=synopsis -DVASKET=<binary> -DPAGE=<man/vasket.1>
#       every form of the SYNOPSIS starts a line of its own (.br before it),
#       and the entry of -H names every option word of the SYNOPSIS that
#       `vasket -H` leaves out.
#   -DCHECK=version  -DVASKET=<binary> -DPAGE=<man/vasket.1>
#       `vasket --version` prints the version of the page's title line, and
#       the entry of --version quotes what it prints.

# The part of `text` from its line `first` up to, not including, the next
# `next` after that line; the run fails when there is no line `first`.
function(part_from text first next out)
  string(FIND "${text}" "\n${first}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE} has no line ${first}")
  endif()
  math(EXPR at "${at} + 1")
  string(SUBSTRING "${text}" ${at} -1 part)
  string(FIND "${part}" "${next}" end)
  string(SUBSTRING "${part}" 0 ${end} part)
  set(${out} "${part}" PARENT_SCOPE)
endfunction()

# What `vasket option` prints; the run fails on an exit status other than 0.
function(vasket_prints option out)
  execute_process(COMMAND ${VASKET} ${option} RESULT_VARIABLE status OUTPUT_VARIABLE printed)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "vasket ${option}: status ${status}")
  endif()
  set(${out} "${printed}" PARENT_SCOPE)
endfunction()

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
  vasket_prints(-H overview)

  # The OPTIONS section: from its heading to the next section heading.
  file(READ ${PAGE} page)
  part_from("${page}" ".SH OPTIONS" "\n.SH " options)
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

elseif(CHECK STREQUAL "synopsis")
  vasket_prints(-H overview)
  file(READ ${PAGE} page)
  part_from("${page}" ".SH SYNOPSIS" "\n.SH " synopsis)

  # Each form starts with ".B vasket"; the line before it is the heading or .br.
  set(rest "${synopsis}")
  set(run_on "")
  string(FIND "${rest}" "\n.B vasket" at)
  while(NOT at EQUAL -1)
    string(SUBSTRING "${rest}" 0 ${at} before)
    string(FIND "${before}" "\n" line_start REVERSE)
    math(EXPR line_start "${line_start} + 1")
    string(SUBSTRING "${before}" ${line_start} -1 line_before)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${rest}" ${at} -1 rest)
    string(FIND "${rest}" "\n" line_end)
    string(SUBSTRING "${rest}" 0 ${line_end} form)
    if(NOT line_before STREQUAL ".br" AND NOT line_before STREQUAL ".SH SYNOPSIS")
      string(APPEND run_on "  ${form} (after ${line_before})\n")
    endif()
    string(FIND "${rest}" "\n.B vasket" at)
  endwhile()
  if(NOT run_on STREQUAL "")
    message(FATAL_ERROR "SYNOPSIS forms of ${PAGE} that run on from the line before:\n${run_on}")
  endif()

  # The option words of the SYNOPSIS, as the page writes them (\-c, \-\-help).
  string(REGEX MATCHALL "\n\\.B vasket \\\\-[^ \n]*" forms "${synopsis}")
  string(REPLACE "-" "\\-" shown "${overview}")
  part_from("${page}" ".B \\-H" "\n.TP" entry)
  set(unnamed "")
  foreach(form IN LISTS forms)
    string(REGEX REPLACE "^\n\\.B vasket " "" word "${form}")
    string(REPLACE "\\" "\\\\" pattern "${word}")
    # In the overview a word stands after a blank and before a blank, [ or /.
    if(NOT "${shown}" MATCHES " ${pattern}[ [/]" AND NOT "${shown}" MATCHES "/${pattern}[ [/]"
       AND NOT "${entry}\n" MATCHES "${pattern}[^A-Za-z0-9]")
      list(APPEND unnamed "${word}")
    endif()
  endforeach()
  if(NOT unnamed STREQUAL "")
    message(FATAL_ERROR "left out by vasket -H but not named in the -H entry of ${PAGE}: ${unnamed}")
  endif()

elseif(CHECK STREQUAL "version")
  vasket_prints(--version printed)
  file(READ ${PAGE} page)
  if(NOT "${page}" MATCHES "\n\\.TH [^\n]*\"vasket ([^\"]*)\"")
    message(FATAL_ERROR "the title line of ${PAGE} names no version")
  endif()
  set(version "${CMAKE_MATCH_1}")
  if(NOT printed STREQUAL "vasket ${version}\n")
    message(FATAL_ERROR "vasket --version printed \"${printed}\", the page is of vasket ${version}")
  endif()
  string(FIND "${page}" "\n.B \\-\\-version\nPrint \"vasket ${version}\"" quoted)
  if(quoted EQUAL -1)
    message(FATAL_ERROR "the --version entry of ${PAGE} does not quote \"vasket ${version}\"")
  endif()

else()
  message(FATAL_ERROR "CHECK must be groff, options, synopsis or version")
endif()
