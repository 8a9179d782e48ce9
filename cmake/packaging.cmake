# Installation and the release archive.
#
# Windows: `cmake --install` puts Lumaroo.exe and app_icon.ico in the prefix,
# then windeployqt copies the Qt libraries and plugins beside them; `cpack`
# makes a ZIP of the same tree. Elsewhere: the executable and the icon go to
# the usual places and cpack makes a tarball.

include(GNUInstallDirs)

set(lumaroo_icon_dir ${CMAKE_BINARY_DIR}/src)

if(WIN32)
    install(TARGETS lumaroo RUNTIME DESTINATION .)
    install(FILES ${lumaroo_icon_dir}/app_icon.ico DESTINATION .)

    if(TARGET Qt6::windeployqt)
        set(lumaroo_windeployqt "$<TARGET_FILE:Qt6::windeployqt>")
    else()
        find_program(WINDEPLOYQT_EXECUTABLE windeployqt HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
        if(NOT WINDEPLOYQT_EXECUTABLE)
            message(FATAL_ERROR "windeployqt not found: set CMAKE_PREFIX_PATH to the Qt installation")
        endif()
        set(lumaroo_windeployqt "${WINDEPLOYQT_EXECUTABLE}")
    endif()
    set(lumaroo_qt_plugins "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}")

    # Qt's debug libraries and plugins carry a "d" before ".dll".
    set(lumaroo_deploy_mode "$<IF:$<CONFIG:Debug>,--debug,--release>")
    set(lumaroo_dll_suffix "$<$<CONFIG:Debug>:d>.dll")

    # After the executable is in place: windeployqt brings the Qt DLLs and the
    # plugins of the modules Lumaroo links. Then each plugin the display cannot
    # do without is checked, and copied from Qt when the tool left it out:
    # the Windows platform, JPEG album art, and the TLS back-end without which
    # the news and earthquake services cannot be reached (Schannel, the
    # system's own TLS). WebP art needs Qt's "Image Formats" add-on.
    install(CODE "
        set(deploy_dir \"\${CMAKE_INSTALL_PREFIX}\")
        execute_process(
            COMMAND \"${lumaroo_windeployqt}\" ${lumaroo_deploy_mode}
                    --no-translations --no-system-d3d-compiler --no-opengl-sw
                    \"\${deploy_dir}/Lumaroo.exe\"
            RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR \"windeployqt failed: \${status}\")
        endif()
        foreach(plugin platforms/qwindows imageformats/qjpeg tls/qschannelbackend imageformats/qwebp)
            set(plugin_file \"\${plugin}${lumaroo_dll_suffix}\")
            if(NOT EXISTS \"\${deploy_dir}/plugins/\${plugin_file}\" AND NOT EXISTS \"\${deploy_dir}/\${plugin_file}\")
                if(EXISTS \"${lumaroo_qt_plugins}/\${plugin_file}\")
                    get_filename_component(plugin_type \"\${plugin}\" DIRECTORY)
                    file(INSTALL \"${lumaroo_qt_plugins}/\${plugin_file}\" DESTINATION \"\${deploy_dir}/\${plugin_type}\")
                elseif(plugin MATCHES webp)
                    message(WARNING \"No WebP plugin in Qt: install the Image Formats add-on for WebP album art\")
                else()
                    message(FATAL_ERROR \"Qt plugin \${plugin_file} is missing from ${lumaroo_qt_plugins}\")
                endif()
            endif()
        endforeach()
    ")
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME "Lumaroo-${PROJECT_VERSION}-windows-x64")
else()
    install(TARGETS lumaroo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${lumaroo_icon_dir}/app_icon.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME lumaroo.png)
    set(CPACK_GENERATOR TGZ)
endif()

set(CPACK_PACKAGE_NAME Lumaroo)
set(CPACK_PACKAGE_VENDOR Lumaroo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desk clock with era date, now playing, NHK news and earthquake alerts")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
