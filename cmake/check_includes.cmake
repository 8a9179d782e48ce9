# The floors of src/, checked over every #include of the project's own headers:
# a file includes only from its own floor and the floors below it.
#
#   core      common/ clock/ news/ quake/ media/   rules and data
#   platform  platform/                            adapters to the outside world
#   widgets   app/widgets/                         what the window and the dialog share
#   settings  settings/                            the settings dialog
#   app       app/                                 the window, its controllers, the alerts
#
# Run as: cmake -DSOURCE_DIR=<src folder> -P check_includes.cmake
cmake_minimum_required(VERSION 3.21)

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

# The floor of a path below src/ ("app/widgets/fonts.h" -> widgets), or "" for
# a path that is not the project's own.
function(floor_of path out)
    if(path MATCHES "^(common|clock|news|quake|media)/")
        set(${out} core PARENT_SCOPE)
    elseif(path MATCHES "^platform/")
        set(${out} platform PARENT_SCOPE)
    elseif(path MATCHES "^app/widgets/")
        set(${out} widgets PARENT_SCOPE)
    elseif(path MATCHES "^settings/")
        set(${out} settings PARENT_SCOPE)
    elseif(path MATCHES "^app/")
        set(${out} app PARENT_SCOPE)
    else()
        set(${out} "" PARENT_SCOPE)
    endif()
endfunction()

set(allowed_core core)
set(allowed_platform core platform)
set(allowed_widgets core platform widgets)
set(allowed_settings core platform widgets settings)
set(allowed_app core platform widgets settings app)

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(faults "")
set(checked 0)
foreach(source IN LISTS sources)
    floor_of("${source}" floor)
    if(NOT floor)
        continue()
    endif()
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${SOURCE_DIR}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" included "${line}")
        floor_of("${included}" included_floor)
        if(NOT included_floor)
            continue()
        endif()
        if(NOT included_floor IN_LIST allowed_${floor})
            string(APPEND faults "\n  ${source} (${floor}) includes ${included} (${included_floor})")
        endif()
    endforeach()
endforeach()

if(checked EQUAL 0)
    message(FATAL_ERROR "no source of the project's found under ${SOURCE_DIR}")
endif()
if(faults)
    message(FATAL_ERROR "includes that run upward or across the floors:${faults}")
endif()
message(STATUS "${checked} files, every include on its own floor or below")
