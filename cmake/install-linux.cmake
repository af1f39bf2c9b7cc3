# Installs the program as a desktop program (cmake --install): the executable in bin and its
# release guard in libexec, its desktop file, its icon in the hicolor theme (the SVG and PNG
# sizes drawn from it at build time) and its AppStream metainfo; and packs the same into a Debian
# package (cpack -G DEB), whose dependencies are computed from the binary.
include(GNUInstallDirs)

set(BRELVIA_APP_ID org.zorbune.brelvia)
set(BRELVIA_DIST ${PROJECT_SOURCE_DIR}/dist)

find_program(BRELVIA_RSVG rsvg-convert)
if(NOT BRELVIA_RSVG)
    message(FATAL_ERROR "rsvg-convert is needed for the PNG icons (scripts/install-deps.sh)")
endif()
set(png_dir ${PROJECT_BINARY_DIR}/icons/hicolor)
set(pngs)
foreach(size 16 22 24 32 48 64 128 256)
    set(png ${png_dir}/${size}x${size}/apps/${BRELVIA_APP_ID}.png)
    add_custom_command(
        OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${png_dir}/${size}x${size}/apps
        COMMAND ${BRELVIA_RSVG} -w ${size} -h ${size} -f png -o ${png}
                ${PROJECT_SOURCE_DIR}/app/icons/brelvia.svg
        DEPENDS ${PROJECT_SOURCE_DIR}/app/icons/brelvia.svg
        VERBATIM)
    list(APPEND pngs ${png})
endforeach()
add_custom_target(brelvia_png_icons ALL DEPENDS ${pngs})

# Debian wants the changelog and the manual page compressed, without a time stamp in them.
function(brelvia_gzip source target)
    add_custom_command(
        OUTPUT ${target}
        COMMAND gzip -9nc ${BRELVIA_DIST}/${source} > ${target}
        DEPENDS ${BRELVIA_DIST}/${source})
endfunction()
set(changelog ${PROJECT_BINARY_DIR}/changelog.gz)
set(manpage ${PROJECT_BINARY_DIR}/brelvia.1.gz)
brelvia_gzip(changelog ${changelog})
brelvia_gzip(brelvia.1 ${manpage})
add_custom_target(brelvia_docs ALL DEPENDS ${changelog} ${manpage})

install(TARGETS brelvia RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The release guard, which the program starts from ../libexec/brelvia beside its bin folder.
install(TARGETS brelvia_guard RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/brelvia)
install(FILES ${BRELVIA_DIST}/${BRELVIA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${BRELVIA_DIST}/${BRELVIA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/app/icons/brelvia.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${BRELVIA_APP_ID}.svg)
install(DIRECTORY ${png_dir}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${BRELVIA_DIST}/copyright ${changelog}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brelvia)
install(FILES ${manpage} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brelvia)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ZORBUNE Soft")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "push-to-talk keyer for radio operators")
set(CPACK_PACKAGE_DESCRIPTION
    "BRELVIA keys a transmitter by raising the RTS and/or DTR line of a serial\n\
port, from a button, a global hot key or VOX (the microphone level), and\n\
releases it by dropping the lines and closing the port. A tray icon shows\n\
the transmit state.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "BRELVIA developers <brelvia@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.org/brelvia/")
# The shared libraries the binary needs, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window is laid out in Tahoma: Wine's metric-compatible one. VOX hears the microphone through
# a sound server that speaks the PulseAudio protocol (the client library, libpulse0, comes in
# through the shared-library dependencies).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wine, pulseaudio | pipewire-pulse")
# Control files with the permissions Debian expects.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
