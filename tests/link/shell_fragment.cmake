# SPDX-License-Identifier: BSD-2-Clause


include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

link_with_shell_fragment("${link_tool_dir}" "${WORK_DIR}")
# The same fragment must stop when the installed version is too old.
readme_fragment(fragment shell)
string(REPLACE "--version=0.70" "--version=0.74" too_new "${fragment}")
file(WRITE "${WORK_DIR}/too_new.sh" "${too_new}\necho went on\n")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PATH=${link_tool_dir}/src:$ENV{PATH}"
                        sh "${WORK_DIR}/too_new.sh"
                RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
expect("the shell fragment with a requirement not met" "${rc}|${o}${e}"
       "1|Tolvane 0.70 or later is needed\n")

finish_test()
