# The portable Windows program: what `cmake --install` puts in one folder beside
# quorvel-analog.exe and quorvel-cli.exe, so that a user unpacks it and starts the program
# (config.ini then appears in the same folder). Target windows-deploy fills deploy/ in the
# build folder with it; `cpack -G ZIP` packs the same files.
#
#   QUORVEL_WINDOWS_HELP_PDF   help.pdf made by a Linux build (the manual is made by running
#                              the window, which a cross build cannot do)
#   QUORVEL_QT_TRANSLATIONS    the folder of Qt's translations (qtbase_pl.qm)

set(QUORVEL_WINDOWS_HELP_PDF "${PROJECT_SOURCE_DIR}/build/release/src/app/help.pdf"
    CACHE FILEPATH "help.pdf for the Windows folder")
set(QUORVEL_QT_TRANSLATIONS /usr/share/qt6/translations
    CACHE PATH "Qt's translations for the Windows folder")

# Qt and its plugins: the Windows platform and the Vista style, no more.
install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
        DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)
install(FILES ${QUORVEL_QT_TRANSLATIONS}/qtbase_pl.qm DESTINATION translations)

# Qt was linked against MinGW's C++ runtime and threads as libraries of their own.
foreach(runtime libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                    OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${runtime_path}" OR NOT EXISTS "${runtime_path}")
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} has no ${runtime}")
    endif()
    install(FILES ${runtime_path} DESTINATION .)
endforeach()

# Qt is under the LGPL version 3 (which builds on the GPL version 3); where its source and
# our build options are is written in the notice.
install(FILES /usr/share/common-licenses/LGPL-3 /usr/share/common-licenses/GPL-3
        DESTINATION licenses)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows-licenses.txt.in
               ${CMAKE_BINARY_DIR}/licenses.txt @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/licenses.txt DESTINATION licenses RENAME README.txt)

install(FILES ${QUORVEL_WINDOWS_HELP_PDF} DESTINATION .)

# Without their symbols the programs and libraries are a third of their size.
install(CODE "
    file(GLOB_RECURSE binaries \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.dll\"
                               \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.exe\")
    execute_process(COMMAND ${CMAKE_STRIP} --strip-unneeded \${binaries} COMMAND_ERROR_IS_FATAL ANY)
")

set(QUORVEL_DEPLOY_DIR ${CMAKE_BINARY_DIR}/deploy)
add_custom_target(windows-deploy
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${QUORVEL_DEPLOY_DIR}
    COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${QUORVEL_DEPLOY_DIR}
    DEPENDS quorvel-analog quorvel-cli
    COMMENT "Filling ${QUORVEL_DEPLOY_DIR} with the portable Windows program"
    VERBATIM)
