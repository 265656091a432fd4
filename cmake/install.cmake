# What `make install` puts under the prefix: the two programs, their manual pages, the
# sample board's text files and the web page of `doorkit web`. The door is installed as sysop-pager: Debian's pager is a
# command of its own (the pager alternative), which an installed door must not shadow.
include(GNUInstallDirs)

set(DOORKIT_DOOR_NAME sysop-pager)
install(PROGRAMS $<TARGET_FILE:pager> DESTINATION ${CMAKE_INSTALL_BINDIR}
        RENAME ${DOORKIT_DOOR_NAME})
install(PROGRAMS $<TARGET_FILE:doorkit> DESTINATION ${CMAKE_INSTALL_BINDIR})

set(man_dir ${CMAKE_SOURCE_DIR}/docs/man)
install(FILES ${man_dir}/${DOORKIT_DOOR_NAME}.1 ${man_dir}/doorkit.1 ${man_dir}/doorkit-web.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# `doorkit web`'s page, and its terminal component when npm has fetched it
# (scripts/install-deps); without it the page says the component is missing.
set(web_dir ${CMAKE_SOURCE_DIR}/tools/doorkit/web)
install(DIRECTORY ${web_dir}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doorkit/web)
set(xterm_dir ${web_dir}/node_modules/@xterm/xterm)
install(FILES ${xterm_dir}/lib/xterm.js ${xterm_dir}/css/xterm.css ${xterm_dir}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doorkit/web/xterm OPTIONAL)
install(FILES ${man_dir}/doorkit-board.5 DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
install(FILES ${man_dir}/doorkit-settings.7 DESTINATION ${CMAKE_INSTALL_MANDIR}/man7)

# The sample board's text files come from the tool that writes them (`doorkit init`), so
# they are the ones a new board gets. What names the board's own directories stays behind:
# board.toml, the records built from it and the conference list (CONFCFG.n).
set(sample_dir ${CMAKE_BINARY_DIR}/sample-board)
add_custom_command(
  OUTPUT ${sample_dir}/board.toml
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${sample_dir}
  COMMAND $<TARGET_FILE:doorkit> init ${sample_dir} > /dev/null
  DEPENDS doorkit
  COMMENT "Writing the sample board's text files")
# Part of the default build, so `cmake --build` then `cmake --install` installs it.
add_custom_target(sample_board ALL DEPENDS ${sample_dir}/board.toml)
install(
  DIRECTORY ${sample_dir}/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doorkit/sample-board
  PATTERN board.toml EXCLUDE
  PATTERN CONFCFG.* EXCLUDE
  PATTERN CONFIG.* EXCLUDE
  PATTERN KORDOOR.* EXCLUDE
  PATTERN QZDOOR.* EXCLUDE
  PATTERN NODE.* EXCLUDE
  PATTERN STRS* EXCLUDE
  PATTERN logs EXCLUDE)
