# Installation and the release archive.
#
# Windows: `cmake --install` puts Lumaroo.exe and app_icon.ico in the prefix,
# then windeployqt copies the Qt libraries and plugins beside them; `cpack`
# makes a ZIP of the same tree, with the licence. Elsewhere: a desktop program
# in the usual places (the executable `lumaroo`, a menu entry, the icon in the
# hicolor theme at every size the build draws, AppStream data, the manual page,
# the copyright file and changelog Debian asks every package for), and cpack
# makes a Debian package and a tarball of it.

include(GNUInstallDirs)

# "2026-12-15" -> "Tue, 15 Dec 2026 00:00:00 +0000", the form of the date of a
# Debian changelog entry.
function(lumaroo_changelog_date iso out)
    if(NOT iso MATCHES "^([0-9][0-9][0-9][0-9])-([01][0-9])-([0-3][0-9])$")
        message(FATAL_ERROR "Not a date (YYYY-MM-DD): ${iso}")
    endif()
    set(year ${CMAKE_MATCH_1})
    set(month_text ${CMAKE_MATCH_2})
    set(day_text ${CMAKE_MATCH_3})
    # Without the leading zero, which math() could take for octal.
    string(REGEX REPLACE "^0" "" month "${month_text}")
    string(REGEX REPLACE "^0" "" day "${day_text}")
    # The day of the week by Sakamoto's method (0: Sunday).
    set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
    math(EXPR index "${month} - 1")
    list(GET offsets ${index} offset)
    set(y ${year})
    if(month LESS 3)
        math(EXPR y "${year} - 1")
    endif()
    math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
    set(weekdays Sun Mon Tue Wed Thu Fri Sat)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(GET weekdays ${weekday} weekday_name)
    list(GET months ${index} month_name)
    set(${out} "${weekday_name}, ${day_text} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

set(lumaroo_icon_dir ${CMAKE_BINARY_DIR}/src)

if(WIN32)
    install(TARGETS lumaroo RUNTIME DESTINATION .)
    install(FILES ${lumaroo_icon_dir}/app_icon.ico DESTINATION .)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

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
    # Menu entry, icon and AppStream data share one name, the desktop file id.
    configure_file(${PROJECT_SOURCE_DIR}/dist/linux/lumaroo.desktop.in
                   ${CMAKE_BINARY_DIR}/dist/${LUMAROO_APP_ID}.desktop @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/dist/linux/lumaroo.metainfo.xml.in
                   ${CMAKE_BINARY_DIR}/dist/${LUMAROO_APP_ID}.metainfo.xml @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/dist/${LUMAROO_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${CMAKE_BINARY_DIR}/dist/${LUMAROO_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    foreach(size IN LISTS app_icon_sizes)
        install(FILES ${lumaroo_icon_dir}/app_icon_${size}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                RENAME ${LUMAROO_APP_ID}.png)
    endforeach()

    # The package's maintainer is the project itself, at the address of the
    # GitHub account "lumaroo" that the AppStream id io.github.lumaroo names
    # (GitHub's no-reply form for an account); never a person.
    set(LUMAROO_MAINTAINER "Lumaroo developers <lumaroo@users.noreply.github.com>")

    # The manual page lumaroo(1), and the copyright file and changelog that
    # every Debian package carries in /usr/share/doc/<package>: written from
    # templates when the build is configured (the copyright file takes the text
    # of LICENSE, the changelog one entry for this version and its date), then
    # compressed by the build with gzip -9n, which leaves out the name and the
    # time, so that every build gives the same bytes.
    lumaroo_changelog_date(${LUMAROO_RELEASE_DATE} LUMAROO_CHANGELOG_DATE)
    file(READ ${PROJECT_SOURCE_DIR}/LICENSE LUMAROO_LICENSE_TEXT)
    # A paragraph's continuation lines: one space in front, an empty line as " .".
    string(REGEX REPLACE "\n+$" "" LUMAROO_LICENSE_TEXT "${LUMAROO_LICENSE_TEXT}")
    string(REPLACE "\n" "\n " LUMAROO_LICENSE_TEXT " ${LUMAROO_LICENSE_TEXT}")
    string(REPLACE "\n \n" "\n .\n" LUMAROO_LICENSE_TEXT "${LUMAROO_LICENSE_TEXT}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
    set(lumaroo_dist ${CMAKE_BINARY_DIR}/dist)
    configure_file(${PROJECT_SOURCE_DIR}/dist/linux/lumaroo.1.in ${lumaroo_dist}/lumaroo.1 @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/dist/debian/changelog.in ${lumaroo_dist}/changelog @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/dist/debian/copyright.in ${lumaroo_dist}/copyright @ONLY)
    find_program(GZIP_EXECUTABLE gzip REQUIRED)
    set(lumaroo_gzipped)
    foreach(file lumaroo.1 changelog)
        add_custom_command(OUTPUT ${lumaroo_dist}/${file}.gz
            COMMAND ${GZIP_EXECUTABLE} -9 -n -k -f ${lumaroo_dist}/${file}
            DEPENDS ${lumaroo_dist}/${file}
            COMMENT "Compressing ${file}"
            VERBATIM)
        list(APPEND lumaroo_gzipped ${lumaroo_dist}/${file}.gz)
    endforeach()
    add_custom_target(lumaroo_docs ALL DEPENDS ${lumaroo_gzipped})
    install(FILES ${lumaroo_dist}/lumaroo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    # The package's name, lower case, whatever the project's.
    install(FILES ${lumaroo_dist}/copyright ${lumaroo_dist}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lumaroo)
    # What lintian would otherwise flag in the package, each with its reason.
    install(FILES ${PROJECT_SOURCE_DIR}/dist/debian/lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME lumaroo)

    # The Debian package. dpkg-shlibdeps (dpkg-dev, with `file`) names the
    # libraries the executable links; what it cannot see is added by hand: the
    # fonts that carry the Japanese text and the symbols on the buttons, the
    # trust store for HTTPS, and the packages of the Qt plugins loaded at run
    # time (the X11 platform, the TLS back-end, JPEG and WebP album art). Those
    # are asked of dpkg where Qt came from it, so that the names fit the
    # distribution that builds the package; Debian 12's names otherwise.
    set(lumaroo_plugins platforms/libqxcb.so tls/libqopensslbackend.so imageformats/libqjpeg.so
                        imageformats/libqwebp.so)
    set(lumaroo_plugin_packages)
    foreach(plugin IN LISTS lumaroo_plugins)
        execute_process(COMMAND dpkg-query --search "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}/${plugin}"
                        OUTPUT_VARIABLE owner RESULT_VARIABLE status ERROR_QUIET)
        # "libqt6gui6:amd64: /usr/lib/.../libqxcb.so": the package comes first.
        if(status EQUAL 0 AND owner MATCHES "^([^:, ]+)")
            list(APPEND lumaroo_plugin_packages ${CMAKE_MATCH_1})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES lumaroo_plugin_packages)
    if(NOT lumaroo_plugin_packages)
        set(lumaroo_plugin_packages libqt6gui6 libqt6network6 qt6-image-formats-plugins)
    endif()
    set(lumaroo_depends fonts-noto-cjk fonts-noto-core fonts-dejavu-core fonts-liberation2 ca-certificates
                        ${lumaroo_plugin_packages})
    list(JOIN lumaroo_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_NAME lumaroo)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LUMAROO_MAINTAINER}")
    set(CPACK_PACKAGE_DESCRIPTION "Lumaroo shows a huge clock with the date in the Japanese era\n\
calendar, what is playing in the media player, NHK's main-news headlines and\n\
earthquake alerts for the chosen prefecture. It is made for a desk or wall\n\
screen left running for months.")
    # The debugging information stays in the build tree.
    set(CPACK_STRIP_FILES ON)
    set(CPACK_GENERATOR DEB TGZ)
endif()

set(CPACK_PACKAGE_NAME Lumaroo)
set(CPACK_PACKAGE_VENDOR Lumaroo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desk clock with era date, now playing, NHK news and earthquake alerts")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
