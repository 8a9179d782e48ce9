# The floors of src/, checked over every #include of the project's own headers:
# a file includes only from its own floor and the floors below it, and within a
# floor only along the pairs written down here.
#
#   core      common/ clock/ news/ quake/ media/   rules and data
#   platform  platform/ and one folder per OS      adapters to the outside world
#   widgets   widgets/                             what the window and the dialog share
#   settings  settings/                            the settings dialog
#   app       app/                                 the window, its controllers, the alerts
#
# Within the core, common/ is the ground: every core folder may include it and
# its own files, and nothing else of the core. Within the adapters, the folders
# of the operating systems (mpris/, freedesktop/, x11/, linux/, windows/,
# none/) include the adapters' own interfaces in platform/ and their own
# files; linux/ joins x11/ and freedesktop/ and may include both. Nothing
# above the adapters includes an OS folder: the factories in platform/ are the
# way in. The project's own headers are included with quotes, never with
# angle brackets, so that no system header of the same name can stand in.
#
# Run as: cmake -DSOURCE_DIR=<src folder> -P check_includes.cmake
cmake_minimum_required(VERSION 3.21)

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(os_folders mpris freedesktop x11 linux windows none)
string(REPLACE ";" "|" os_pattern "${os_folders}")

# The room of a path below src/: the folder that decides what it may include
# ("quake", "platform", "platform/x11", "widgets", "app"), or "" for a path
# that is not the project's own.
function(room_of path out)
    if(path MATCHES "^(common|clock|news|quake|media)/")
        set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
    elseif(path MATCHES "^platform/(${os_pattern})/")
        set(${out} platform/${CMAKE_MATCH_1} PARENT_SCOPE)
    elseif(path MATCHES "^platform/[^/]+$")
        set(${out} platform PARENT_SCOPE)
    elseif(path MATCHES "^widgets/")
        set(${out} widgets PARENT_SCOPE)
    elseif(path MATCHES "^settings/")
        set(${out} settings PARENT_SCOPE)
    elseif(path MATCHES "^app/")
        set(${out} app PARENT_SCOPE)
    else()
        set(${out} "" PARENT_SCOPE)
    endif()
endfunction()

# What each room may include.
set(core_ground common)
set(allowed_common common)
set(allowed_clock ${core_ground} clock)
set(allowed_news ${core_ground} news)
set(allowed_quake ${core_ground} quake)
set(allowed_media ${core_ground} media)
set(core common clock news quake media)
set(allowed_platform ${core} platform)
foreach(os IN LISTS os_folders)
    set(allowed_platform/${os} ${core} platform platform/${os})
endforeach()
list(APPEND allowed_platform/linux platform/x11 platform/freedesktop)
set(allowed_widgets ${core} platform widgets)
set(allowed_settings ${core} platform widgets settings)
set(allowed_app ${core} platform widgets settings app)

# Top folders of the project's own headers, for the angle-bracket check.
set(own_tops common clock news quake media platform widgets settings app)
string(REPLACE ";" "|" own_pattern "${own_tops}")

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(faults "")
set(checked 0)
foreach(source IN LISTS sources)
    room_of("${source}" room)
    if(NOT room)
        continue()
    endif()
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${SOURCE_DIR}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS lines)
        if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<((${own_pattern})/[^>]+)>")
            if(EXISTS "${SOURCE_DIR}/${CMAKE_MATCH_1}")
                string(APPEND faults "\n  ${source} includes its own ${CMAKE_MATCH_1} with angle brackets")
            endif()
            continue()
        endif()
        if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
            continue()
        endif()
        set(included "${CMAKE_MATCH_1}")
        room_of("${included}" included_room)
        if(NOT included_room)
            continue()
        endif()
        if(NOT included_room IN_LIST allowed_${room})
            string(APPEND faults "\n  ${source} (${room}) includes ${included} (${included_room})")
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
