# The include check refuses each of these crossings: a small tree with one
# good file and one bad include is made for each row and checked, and a tree
# of good files alone must pass.
#
# Run as: cmake -DCHECK=<check_includes.cmake> -DWORK_DIR=<scratch folder> -P test_check_includes.cmake
cmake_minimum_required(VERSION 3.21)

# Each row: the file | what it includes, as written after #include.
set(bad_rows
    "common/scheduler.h|\"quake/intensity.h\""          # the ground includes another core folder
    "quake/alert_state.cpp|\"media/now_playing.h\""     # across the core
    "news/headlines.cpp|\"clock/era_date.h\""           # across the core
    "quake/alert_state.cpp|\"platform/https_client.h\"" # upward
    "media/artwork.cpp|\"app/dashboard_app.h\""         # upward, two floors
    "platform/https_client.cpp|\"widgets/fonts.h\""     # an adapter includes a widget
    "platform/mpris/mpris_bus.cpp|\"platform/windows/apartment_scope.h\"" # between OS folders
    "platform/x11/screen_power_x11.cpp|\"platform/freedesktop/autostart_xdg.h\""
    "platform/media_platform.h|\"platform/mpris/mpris.h\"" # the interfaces include an OS folder
    "app/backends.cpp|\"platform/x11/screen_power_x11.h\"" # the window reaches past the factories
    "widgets/fonts.cpp|\"settings/settings_dialog.h\""  # upward within the window floors
    "settings/settings_dialog.cpp|\"app/quake_monitor.h\""
    "app/quake_monitor.cpp|<quake/alert_state.h>"       # the project's own header in angle brackets
)
set(good_rows
    "quake/alert_state.cpp|\"common/outside_text.h\""
    "quake/alert_state.cpp|\"quake/intensity.h\""
    "platform/linux/screen_power_linux.cpp|\"platform/x11/screen_power_x11.h\""
    "platform/linux/screen_power_linux.cpp|\"platform/freedesktop/screen_power_freedesktop.h\""
    "platform/mpris/mpris_bus.cpp|\"platform/media_platform.h\""
    "app/quake_monitor.cpp|\"platform/https_client.h\""
    "app/quake_monitor.cpp|<QWidget>"
    "widgets/fonts.cpp|\"quake/intensity.h\""
)

# Every file a row names exists in each tree, so that angle-bracket includes
# of them are the project's own.
function(touch path)
    get_filename_component(folder "${path}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(TOUCH "${path}")
endfunction()

function(make_tree dir rows extra)
    file(REMOVE_RECURSE "${dir}")
    foreach(row IN LISTS rows extra)
        string(REPLACE "|" ";" parts "${row}")
        list(GET parts 0 file)
        list(GET parts 1 included)
        string(REGEX REPLACE "^[\"<](.*)[\">]$" "\\1" included_path "${included}")
        if(NOT included_path MATCHES "^Q")
            touch("${dir}/${included_path}")
        endif()
        touch("${dir}/${file}")
    endforeach()
    foreach(row IN LISTS extra)
        string(REPLACE "|" ";" parts "${row}")
        list(GET parts 0 file)
        list(GET parts 1 included)
        file(APPEND "${dir}/${file}" "#include ${included}\n")
    endforeach()
endfunction()

function(check dir out)
    execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${dir} -P "${CHECK}"
                    RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
    set(${out} ${result} PARENT_SCOPE)
endfunction()

set(faults "")
make_tree("${WORK_DIR}/good" "" "${good_rows}")
check("${WORK_DIR}/good" result)
if(NOT result EQUAL 0)
    string(APPEND faults "\n  a tree of good includes was refused")
endif()
set(n 0)
foreach(row IN LISTS bad_rows)
    math(EXPR n "${n} + 1")
    make_tree("${WORK_DIR}/bad${n}" "${good_rows}" "${row}")
    check("${WORK_DIR}/bad${n}" result)
    if(result EQUAL 0)
        string(APPEND faults "\n  not refused: ${row}")
    endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
if(faults)
    message(FATAL_ERROR "the include check lets through:${faults}")
endif()
message(STATUS "every bad include refused")
