# Installation (make install, PREFIX and DESTDIR) and the Debian package (make package).
include(GNUInstallDirs)

set(QUELLIX_HELPDIR ${CMAKE_INSTALL_DATADIR}/quellix)
set(QUELLIX_DOCDIR ${CMAKE_INSTALL_DOCDIR})

# The help page sits beside the program in the build folder, so F1 finds it there too.
set(VERSION ${PROJECT_VERSION})
configure_file(${CMAKE_SOURCE_DIR}/docs/help/quellix.html.in ${CMAKE_BINARY_DIR}/quellix.html @ONLY)

install(TARGETS quellix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(tool dibtool statsdump murrel tervohost)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/quellix.html DESTINATION ${QUELLIX_HELPDIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/quellix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/docs/family-protocol.md ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION ${QUELLIX_DOCDIR})

# Man pages, with the version and the installed folders filled in, compressed as Debian's policy asks.
file(GLOB manpages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/man/*.1)
set(manpagesgz)
foreach(page ${manpages})
  get_filename_component(name ${page} NAME)
  configure_file(${page} ${CMAKE_BINARY_DIR}/man/${name} @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${name}.gz
    COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/man/${name} > ${CMAKE_BINARY_DIR}/man/${name}.gz
    DEPENDS ${CMAKE_BINARY_DIR}/man/${name}
    VERBATIM)
  list(APPEND manpagesgz ${CMAKE_BINARY_DIR}/man/${name}.gz)
  install(FILES ${CMAKE_BINARY_DIR}/man/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(manpages ALL DEPENDS ${manpagesgz})

# The package's copyright file and changelog, where Debian keeps them for every package.
install(FILES ${CMAKE_SOURCE_DIR}/resources/copyright DESTINATION ${QUELLIX_DOCDIR})
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/resources/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/resources/changelog
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${QUELLIX_DOCDIR})

# Icons of the hicolor theme, drawn by the program's own icon code at build time.
set(QUELLIX_ICON_SIZES 16 22 24 32 48 64)
set(icons)
foreach(size ${QUELLIX_ICON_SIZES})
  list(APPEND icons ${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps/quellix.png)
  install(FILES ${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps/quellix.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_command(OUTPUT ${icons}
  COMMAND iconpng ${CMAKE_BINARY_DIR}/icons ${QUELLIX_ICON_SIZES} >/dev/null
  DEPENDS iconpng
  COMMENT "Drawing the program's icons")
add_custom_target(icons ALL DEPENDS ${icons})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quellix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quellix developers <quellix@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop system monitor: a strip of gauge panels over the wallpaper")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "A borderless strip of gauge panels on the desktop: frame rate, uptime,\nbattery, CPU load, page faults, threads, allocated memory, swap in use, free\nmemory and disk cache, over a see-through copy of the wallpaper. Includes the\nlog console murrel and the surface host tervohost of its family of gadgets,\nand the tools statsdump and dibtool.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The sound libraries and libcurl are opened at run time, so the shared-library scan cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fonts-ipafont-gothic, libsndfile1, libasound2, libcurl4")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)
