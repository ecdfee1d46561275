# Refuses a parameter identifier written out as a string literal in the editor: ui/
# names parameters through the facts table of core/parameters (ParameterFacts::drive.id,
# oscillatorFacts (n), slotParameterId), so that a misspelt identifier fails to compile,
# and widgets/ gets each identifier from the editor part that owns the widget.
# Refused are a literal that is a whole identifier ("filterCutoff", "mod2Amount") and a
# literal joined with + that is the part of an identifier before or after its number
# ("osc" + n, prefix + "DcwDepth"). Comments are read as code: an identifier in double
# quotes in a comment is refused like a literal, so comments quote identifiers in
# backticks. The identifiers are read from the table itself: the rows of
# ParameterFacts.h and the slot identifiers that ParameterFacts.cpp builds.
# cmake -DSOURCE_DIR=<repository> [-DCHECKED_DIRS=<folders, default ui/ and widgets/>] -P cmake/CheckParameterIds.cmake
cmake_minimum_required(VERSION 3.22)

if(NOT DEFINED CHECKED_DIRS)
    set(CHECKED_DIRS "${SOURCE_DIR}/ui" "${SOURCE_DIR}/widgets")
endif()

set(word "[A-Za-z][A-Za-z0-9]*")

file(READ "${SOURCE_DIR}/core/parameters/ParameterFacts.h" table)
string(REGEX MATCHALL "ParameterFact ${word} { \"${word}\"" rows "${table}")
# Every row, however it is laid out, so that a row the pattern above misses is not skipped.
string(REGEX MATCHALL "static[ \t\r\n]+constexpr[ \t\r\n]+ParameterFact[ \t\r\n]+${word}" declared "${table}")
list(LENGTH rows rowCount)
list(LENGTH declared declaredCount)
if(NOT rowCount EQUAL declaredCount)
    message(FATAL_ERROR "${declaredCount} parameter facts declared but ${rowCount} read as rows in "
                        "${SOURCE_DIR}/core/parameters/ParameterFacts.h: write each row on one line as "
                        "ParameterFact <name> { \"<identifier>\", ...")
endif()
set(ids "")
set(heads "")
set(tails "")
foreach(row IN LISTS rows)
    string(REGEX REPLACE ".*\"(${word})\"$" "\\1" id "${row}")
    list(APPEND ids "${id}")
    if(id MATCHES "^([A-Za-z]+)[0-9]+([A-Za-z]*)$")
        list(APPEND heads "${CMAKE_MATCH_1}")
        if(NOT CMAKE_MATCH_2 STREQUAL "")
            list(APPEND tails "${CMAKE_MATCH_2}")
        endif()
    endif()
endforeach()

# The slot identifiers: return "mod" + n + "Amount"; and the like.
file(READ "${SOURCE_DIR}/core/parameters/ParameterFacts.cpp" builders)
string(REGEX MATCHALL "return \"[A-Za-z]+\" \\+ [A-Za-z_]+ \\+ \"[A-Za-z]+\"" slotBuilders "${builders}")
set(slotHeads "")
set(slotTails "")
foreach(builder IN LISTS slotBuilders)
    string(REGEX REPLACE "^return \"([A-Za-z]+)\".*\"([A-Za-z]+)\"$" "\\1;\\2" parts "${builder}")
    list(GET parts 0 head)
    list(GET parts 1 tail)
    list(APPEND slotHeads "${head}")
    list(APPEND slotTails "${tail}")
endforeach()

if(NOT ids OR NOT slotHeads)
    message(FATAL_ERROR "No parameter identifiers found in ${SOURCE_DIR}/core/parameters: the check no longer reads the table")
endif()

list(APPEND heads ${slotHeads})
list(APPEND tails ${slotTails})
foreach(name ids heads tails slotHeads slotTails)
    list(REMOVE_DUPLICATES ${name})
endforeach()
list(JOIN heads "|" headPattern)
list(JOIN tails "|" tailPattern)
list(JOIN slotHeads "|" slotHeadPattern)
list(JOIN slotTails "|" slotTailPattern)

# The line of a file's text on which a piece of it first appears.
function(line_of text piece result)
    string(FIND "${text}" "${piece}" position)
    string(SUBSTRING "${text}" 0 ${position} before)
    string(REGEX MATCHALL "\n" breaks "${before}")
    list(LENGTH breaks count)
    math(EXPR line "${count} + 1")
    set(${result} ${line} PARENT_SCOPE)
endfunction()

set(failures 0)
set(files "")
foreach(dir IN LISTS CHECKED_DIRS)
    file(GLOB_RECURSE dirFiles "${dir}/*.h" "${dir}/*.cpp")
    list(APPEND files ${dirFiles})
endforeach()
foreach(file IN LISTS files)
    file(READ "${file}" text)

    string(REGEX MATCHALL "\"${word}\"" literals "${text}")
    list(REMOVE_DUPLICATES literals)
    foreach(literal IN LISTS literals)
        string(REPLACE "\"" "" name "${literal}")
        if(name IN_LIST ids OR name MATCHES "^(${slotHeadPattern})[0-9]+(${slotTailPattern})$")
            line_of("${text}" "${literal}" line)
            message("${file}:${line}: names the parameter ${literal} as a literal; take it from the facts table")
            math(EXPR failures "${failures} + 1")
        endif()
    endforeach()

    string(REGEX MATCHALL "\"(${headPattern})\"[ \t\r\n]*\\+|\\+[ \t\r\n]*\"(${tailPattern})\"" joins "${text}")
    list(REMOVE_DUPLICATES joins)
    foreach(join IN LISTS joins)
        line_of("${text}" "${join}" line)
        message("${file}:${line}: builds a parameter identifier from the piece ${join}; take it from the facts table")
        math(EXPR failures "${failures} + 1")
    endforeach()
endforeach()

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} parameter identifier(s) written out in ${CHECKED_DIRS}")
endif()
message(STATUS "Parameter identifiers: ${CHECKED_DIRS} name none as a literal")
