# What `cmake --install` puts under the prefix: the application, the development backend under a name
# of its own, the resources folder the bundle finds at ../share/wallpapers from the binary, and the
# desktop entry with its icon in the hicolor theme (the same drawing the window shows).
include(GNUInstallDirs)

install(TARGETS wallpapers RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET dev-backend)
    install(PROGRAMS $<TARGET_FILE:dev-backend> DESTINATION ${CMAKE_INSTALL_BINDIR}
            RENAME wallpapers-dev-backend)
endif()
# The resources are installed file by file where they are made (resources/CMakeLists.txt).
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/wallpapers.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/images/appIcon.png.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME wallpapers.svg)
install(FILES ${PROJECT_BINARY_DIR}/resources/images/appIcon.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME wallpapers.png)
