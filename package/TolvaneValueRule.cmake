# SPDX-License-Identifier: BSD-2-Clause
# The rule tolvane-config holds a path to when it learns it at run time (the root of a
# relocatable tree, or a path a package manager rewrote), for the CMake package, which
# learns the same places when it is found. Installed beside TolvaneConfig.cmake, which
# includes it. Both must refuse the same places for the same byte, or a build would link
# what the tool refuses to report.
#
# Raw bytes above 127 would make this file depend on its own encoding, so the patterns
# that need them are put together from byte numbers when they are first used.

if(NOT DEFINED _tolvane_rule_utf8)
  function(_tolvane_rule_range out from to)
    string(ASCII ${from} first)
    string(ASCII ${to} last)
    set(${out} "[${first}-${last}]" PARENT_SCOPE)
  endfunction()
  _tolvane_rule_range(_t 128 191)
  # A UTF-8 character that a value may hold: well formed, and none of the C1 controls,
  # the Unicode white space and the byte order mark, which readers strip or split at.
  # The refused ones lie in the first plane, so the lead bytes that can start them get
  # alternatives of their own.
  _tolvane_rule_range(_c2 161 191)
  _tolvane_rule_range(_l2 195 223)
  _tolvane_rule_range(_e0 160 191)
  string(ASCII 225 _e1)
  _tolvane_rule_range(_e1_not9a1 128 153)
  _tolvane_rule_range(_e1_not9a2 155 191)
  string(ASCII 154 _9a)
  _tolvane_rule_range(_after_9a 129 191)
  string(ASCII 226 _e2)
  string(ASCII 128 _80)
  # After E2 80: U+2000 to U+200A, U+2028, U+2029 and U+202F are refused.
  _tolvane_rule_range(_e2_80a 139 167)
  _tolvane_rule_range(_e2_80b 170 174)
  _tolvane_rule_range(_e2_80c 176 191)
  string(ASCII 129 _81)
  _tolvane_rule_range(_e2_81a 128 158)
  _tolvane_rule_range(_e2_81b 160 191)
  _tolvane_rule_range(_e2_rest 130 191)
  string(ASCII 227 _e3)
  _tolvane_rule_range(_e3_80 129 191)
  _tolvane_rule_range(_e3_rest 129 191)
  _tolvane_rule_range(_l3 228 236)
  string(ASCII 238 _ee)
  string(ASCII 239 _ef)
  string(ASCII 187 _bb)
  _tolvane_rule_range(_ef_notbb1 128 186)
  _tolvane_rule_range(_ef_notbb2 188 191)
  _tolvane_rule_range(_bb_notbf 128 190)
  string(ASCII 194 _c2lead)
  string(ASCII 237 _edlead)
  _tolvane_rule_range(_ed_tail 128 159)
  string(ASCII 240 _f0)
  _tolvane_rule_range(_f0_tail 144 191)
  _tolvane_rule_range(_l4 241 243)
  string(ASCII 244 _f4)
  _tolvane_rule_range(_f4_tail 128 143)
  string(ASCII 224 _e0lead)
  set(_tolvane_rule_utf8 "${_c2lead}${_c2}|${_l2}${_t}|${_e0lead}${_e0}${_t}\
|${_e1}${_e1_not9a1}${_t}|${_e1}${_e1_not9a2}${_t}|${_e1}${_9a}${_after_9a}\
|${_e2}${_80}${_e2_80a}|${_e2}${_80}${_e2_80b}|${_e2}${_80}${_e2_80c}\
|${_e2}${_81}${_e2_81a}|${_e2}${_81}${_e2_81b}|${_e2}${_e2_rest}${_t}\
|${_e3}${_80}${_e3_80}|${_e3}${_e3_rest}${_t}|${_l3}${_t}${_t}|${_ee}${_t}${_t}\
|${_ef}${_ef_notbb1}${_t}|${_ef}${_ef_notbb2}${_t}|${_ef}${_bb}${_bb_notbf}\
|${_edlead}${_ed_tail}${_t}|${_f0}${_f0_tail}${_t}${_t}|${_l4}${_t}${_t}${_t}\
|${_f4}${_f4_tail}${_t}${_t}")
  # The ASCII a value may hold, and a library directory, whose line goes to the linker
  # and into a run-time path, where far less passes unchanged.
  set(_tolvane_rule_plain_value "[][A-Za-z0-9/._+=,:%@~^!*?{}-]")
  set(_tolvane_rule_plain_libdir "[A-Za-z0-9/._+@=~-]")
  foreach(_v IN ITEMS _t _c2 _l2 _e0 _e1 _e1_not9a1 _e1_not9a2 _9a _after_9a _e2 _80 _e2_80a
                      _e2_80b _e2_80c _81 _e2_81a _e2_81b _e2_rest _e3 _e3_80 _e3_rest _l3 _ee
                      _ef _bb _ef_notbb1 _ef_notbb2 _bb_notbf _c2lead _edlead _ed_tail _f0
                      _f0_tail _l4 _f4 _f4_tail _e0lead _v)
    unset(${_v})
  endforeach()
endif()

# TEXT as the tool's messages show it: each byte as it is when it is printable ASCII,
# otherwise as \xNN. Sets OUT.
function(_tolvane_rule_shown out text)
  string(HEX "${text}" hex)
  string(LENGTH "${hex}" n)
  set(shown "")
  set(i 0)
  while(i LESS n)
    string(SUBSTRING "${hex}" ${i} 2 byte)
    math(EXPR code "0x${byte}")
    if(code GREATER_EQUAL 32 AND code LESS 127 AND NOT code EQUAL 92)
      string(ASCII ${code} char)
      string(APPEND shown "${char}")
    else()
      string(APPEND shown "\\x${byte}")
    endif()
    math(EXPR i "${i} + 2")
  endwhile()
  set(${out} "${shown}" PARENT_SCOPE)
endfunction()

# Why the first byte of CHUNK (the refused byte and the two after it) is refused, in the
# tool's words. Sets OUT.
function(_tolvane_rule_reason out chunk rule)
  string(HEX "${chunk}" hex)
  string(SUBSTRING "${hex}" 0 2 b0)
  set(b1 "")
  set(b2 "")
  string(LENGTH "${hex}" n)
  if(n GREATER_EQUAL 4)
    string(SUBSTRING "${hex}" 2 2 b1)
  endif()
  if(n GREATER_EQUAL 6)
    string(SUBSTRING "${hex}" 4 2 b2)
  endif()
  math(EXPR c "0x${b0}")
  if(c EQUAL 32 OR c EQUAL 9 OR c EQUAL 11 OR c EQUAL 12)
    set(why "is white space, which splits an answer into other words")
  elseif(c LESS 32 OR c EQUAL 127)
    set(why "is a control byte, which the answers' readers change or drop")
  elseif(b0 STREQUAL "2c")
    set(why "splits a -Wl, argument for the compiler driver")
  elseif(b0 STREQUAL "3a")
    set(why "separates the entries of a run-time path")
  elseif(c LESS 128)
    set(why "is syntax to the answers' readers (eval of the report, make, pkg-config or CMake)")
  elseif(rule STREQUAL "libdir")
    set(why "is above 127, which pkg-config --libs writes with a backslash in a library directory")
  elseif(b0 STREQUAL "c2" AND NOT b1 STRLESS "80" AND NOT b1 STRGREATER "a0")
    if(b1 STREQUAL "85" OR b1 STREQUAL "a0")
      set(why "starts Unicode white space, which readers strip")
    else()
      set(why "starts a C1 control, which readers change or drop")
    endif()
  elseif("${b0}${b1}${b2}" MATCHES "^(e19a80|e280(8[0-9a]|a8|a9|af)|e2819f|e38080)$")
    set(why "starts Unicode white space, which readers strip")
  elseif("${b0}${b1}${b2}" STREQUAL "efbbbf")
    set(why "starts a byte order mark, which readers strip")
  else()
    set(why "starts a byte sequence that is not UTF-8")
  endif()
  set(${out} "${why}" PARENT_SCOPE)
endfunction()

# Sets OUT to "" when VALUE may be reported under RULE ("value", or "libdir" for the
# library directory), otherwise to why not: "byte 'B' REASON", or REASON alone for a value
# that is too long. The tool refuses the first byte it cannot report, reading from the
# start, and so does this. OUT_at and OUT_why are the refused byte's offset and REASON.
function(_tolvane_refusal out value rule)
  string(LENGTH "${value}" length)
  set(plain "${_tolvane_rule_plain_${rule}}")
  # The "/" in front keeps the match from being empty, which CMake refuses to match.
  if(rule STREQUAL "value")
    string(REGEX MATCH "^/(${plain}|${_tolvane_rule_utf8})*" head "/${value}")
  else()
    string(REGEX MATCH "^/${plain}*" head "/${value}")
  endif()
  string(SUBSTRING "${head}" 1 -1 head)
  string(LENGTH "${head}" at)
  set(why "")
  if(at LESS length)
    string(SUBSTRING "${value}" ${at} 4 chunk)
    _tolvane_rule_reason(why "${chunk}" ${rule})
  endif()
  # Before the first refused byte: a ".." component, and a "~" where an assignment expands
  # it. Both bytes are allowed elsewhere.
  set(first_dots -1)
  if(head MATCHES "^\\.\\.(/|$)")
    set(first_dots 0)
  else()
    string(FIND "${head}/" "/../" first_dots)
    if(first_dots GREATER_EQUAL 0)
      math(EXPR first_dots "${first_dots} + 1")
    endif()
  endif()
  set(first_tilde -1)
  if(head MATCHES "^~")
    set(first_tilde 0)
  else()
    string(FIND "${head}" ":~" first_tilde)
    if(first_tilde GREATER_EQUAL 0)
      math(EXPR first_tilde "${first_tilde} + 1")
    endif()
  endif()
  # The "/" added after the head finds a ".." at its end only when the value goes on
  # with a "/" or ends there, as a component does.
  math(EXPR before_at "${at} - 2")
  if(first_dots GREATER_EQUAL 0 AND first_dots EQUAL before_at)
    string(SUBSTRING "${value}" ${at} 1 next)
    if(at LESS length AND NOT next STREQUAL "/")
      set(first_dots -1)
    endif()
  endif()
  if(first_dots GREATER_EQUAL 0 AND (first_tilde LESS 0 OR first_dots LESS first_tilde))
    set(at ${first_dots})
    set(why "starts a '..' component, which readers resolve in different ways")
  elseif(first_tilde GREATER_EQUAL 0)
    set(at ${first_tilde})
    set(why "stands at the start or after ':', where eval of the report expands it")
  endif()
  if(NOT why STREQUAL "")
    string(SUBSTRING "${value}" ${at} 1 byte)
    _tolvane_rule_shown(byte "${byte}")
    set(${out} "byte '${byte}' ${why}" PARENT_SCOPE)
  elseif(length GREATER 4095)
    set(at ${length})
    set(why "makes a path longer than the 4,095 bytes that Linux opens")
    set(${out} "${why}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
  set(${out}_at "${at}" PARENT_SCOPE)
  set(${out}_why "${why}" PARENT_SCOPE)
endfunction()
