# Icons of the Windows resources, drawn from the SVG pictures at build time: the main icon at
# 128 x 128 and the two tray pictures at 16 x 16, all 32-bit with alpha.
find_program(BRELVIA_RSVG rsvg-convert REQUIRED)
find_program(BRELVIA_CONVERT convert HINTS /usr/bin NO_DEFAULT_PATH)
if(NOT BRELVIA_CONVERT)
    message(FATAL_ERROR "ImageMagick's convert is needed for the Windows icons")
endif()

set(BRELVIA_ICON_DIR ${CMAKE_CURRENT_BINARY_DIR}/icons)
file(MAKE_DIRECTORY ${BRELVIA_ICON_DIR})

function(brelvia_icon svg size ico)
    set(png ${BRELVIA_ICON_DIR}/${ico}.png)
    add_custom_command(
        OUTPUT ${BRELVIA_ICON_DIR}/${ico}
        COMMAND ${BRELVIA_RSVG} -w ${size} -h ${size} -f png -o ${png} ${svg}
        COMMAND ${BRELVIA_CONVERT} PNG32:${png} ${BRELVIA_ICON_DIR}/${ico}
        DEPENDS ${svg}
        VERBATIM)
    set(BRELVIA_ICONS ${BRELVIA_ICONS} ${BRELVIA_ICON_DIR}/${ico} PARENT_SCOPE)
endfunction()

brelvia_icon(${PROJECT_SOURCE_DIR}/app/icons/brelvia.svg 128 brelvia.ico)
brelvia_icon(${PROJECT_SOURCE_DIR}/tray/icons/mic-blue.svg 16 mic-blue.ico)
brelvia_icon(${PROJECT_SOURCE_DIR}/tray/icons/mic-red.svg 16 mic-red.ico)
add_custom_target(brelvia_icons DEPENDS ${BRELVIA_ICONS})
add_dependencies(BRELVIA brelvia_icons)
