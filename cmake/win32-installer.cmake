# The per-user installer of the Windows program (dist/brelvia.nsi), built with Debian's makensis
# (scripts/install-win32-deps.sh installs it) beside the exe. Without makensis the build goes on
# without it and the installer's test skips, saying why.
find_program(BRELVIA_MAKENSIS makensis)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(brelvia_nsis_target amd64-unicode)
else()
    set(brelvia_nsis_target x86-unicode)
endif()
set(BRELVIA_INSTALLER ${CMAKE_BINARY_DIR}/BRELVIA-${PROJECT_VERSION}-setup.exe)
if(BRELVIA_MAKENSIS)
    add_custom_command(
        OUTPUT ${BRELVIA_INSTALLER}
        COMMAND ${BRELVIA_MAKENSIS} -V2 -WX -DEXE=$<TARGET_FILE:BRELVIA>
                -DICON=${BRELVIA_ICON_DIR}/brelvia.ico -DVERSION=${PROJECT_VERSION}
                -DTARGET=${brelvia_nsis_target} -DOUTFILE=${BRELVIA_INSTALLER}
                ${PROJECT_SOURCE_DIR}/dist/brelvia.nsi
        DEPENDS BRELVIA brelvia_icons ${PROJECT_SOURCE_DIR}/dist/brelvia.nsi
        VERBATIM)
    add_custom_target(brelvia_installer ALL DEPENDS ${BRELVIA_INSTALLER})
else()
    message(WARNING "makensis not found (Debian's nsis): the Windows installer is not built")
endif()
