# cmake --install build [--prefix DIR]: the game, its desktop entry, icons,
# metainfo, manual page and licence in the usual places.
#   -DTW_INSTALL_GAMES=ON   the Debian layout for games: the program in PREFIX/games
#   -DTW_INSTALL_STRIP=OFF  keep the symbols in the installed program
include(GNUInstallDirs)
option(TW_INSTALL_GAMES "Install the program into PREFIX/games, as Debian places games" OFF)
option(TW_INSTALL_STRIP "Strip the installed program" ON)
set(TW_APP_ID org.example.tumblewick)
set(TW_BINDIR ${CMAKE_INSTALL_BINDIR})
if(TW_INSTALL_GAMES)
  set(TW_BINDIR games)
endif()

# A game-only build (the play command) makes the icons with the game.
add_dependencies(tumblewick tw_icons)

install(TARGETS tumblewick RUNTIME DESTINATION ${TW_BINDIR})
if(TW_INSTALL_STRIP AND CMAKE_STRIP)
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TW_BINDIR}/tumblewick\")")
endif()
install(FILES ${CMAKE_SOURCE_DIR}/dist/${TW_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/dist/${TW_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/dist/tumblewick.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/dist/copyright ${CMAKE_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/dist/${TW_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES ${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps/tumblewick.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${TW_APP_ID}.png)
endforeach()

# The relay, where it was built, and beside it the browser build for it to
# serve (PREFIX/share/tumblewick/site, where the relay looks without
# --web-root). The site comes from its own tree (scripts/web.sh builds it):
# -DTW_INSTALL_SITE=DIR names another, an empty value installs none.
set(TW_INSTALL_SITE ${CMAKE_SOURCE_DIR}/build-web/site CACHE PATH "The browser build to install for the relay to serve")
# Only a relay that was built: the game alone (the play command, a games
# layout) installs no program folder beside its own.
set(TW_STRIP_RELAY "")
if(TW_INSTALL_STRIP AND CMAKE_STRIP)
  set(TW_STRIP_RELAY "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
                      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tumblewick-relay\")")
endif()
install(CODE "if(EXISTS \"$<TARGET_FILE:tumblewick-relay>\")
                file(INSTALL \"$<TARGET_FILE:tumblewick-relay>\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\"
                     USE_SOURCE_PERMISSIONS)
                ${TW_STRIP_RELAY}
              endif()")
if(TW_INSTALL_SITE)
  install(CODE "set(site \"${TW_INSTALL_SITE}\")
                if(EXISTS \"\${site}/index.html\")
                  file(INSTALL \"\${site}/\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/tumblewick/site\"
                       PATTERN page.stamp EXCLUDE)
                else()
                  message(STATUS \"No browser build in \${site} (scripts/web.sh builds it): the relay serves no page\")
                endif()")
endif()
if(BUILD_TESTING)
  add_test(NAME relay.installed_site
           COMMAND bash ${CMAKE_SOURCE_DIR}/relay/installed_site_test.sh ${CMAKE_BINARY_DIR} "${TW_INSTALL_SITE}")
  set_tests_properties(relay.installed_site PROPERTIES TIMEOUT 120)
endif()
