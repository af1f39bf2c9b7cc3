# The 32-bit Windows build: Win32 backends, the plain Win32 API front-end and its resources.
# Included by the top-level CMakeLists.txt when WIN32; the folders add their *_win32.cpp files,
# the unit tests are in tests/win32.

# Platform backends, one *_win32.cpp per service.
add_library(brelvia_platform STATIC)
target_link_libraries(brelvia_platform PUBLIC brelvia_core winmm advapi32 ws2_32 setupapi hid)

if(BRELVIA_GUI)
    enable_language(RC)
    # The front-end without its entry, so a test build of the program can link it as well.
    add_library(brelvia_win32_ui STATIC)
    target_link_libraries(brelvia_win32_ui PUBLIC brelvia_platform comctl32 shell32 gdi32 user32 oleacc
                                                  ole32 oleaut32 uuid)
    add_executable(BRELVIA WIN32)
    target_link_libraries(BRELVIA PRIVATE brelvia_win32_ui)
    # The release exe carries no symbols: half the size.
    target_link_options(BRELVIA PRIVATE $<$<CONFIG:Release>:-s>)
    include(${CMAKE_CURRENT_LIST_DIR}/win32-icons.cmake)
    target_include_directories(BRELVIA PRIVATE ${BRELVIA_ICON_DIR} ${PROJECT_SOURCE_DIR}/app)
    include(${CMAKE_CURRENT_LIST_DIR}/win32-installer.cmake)
endif()
