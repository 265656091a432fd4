# `make package`: Debian packages by CPack. doorkit holds the programs, their manual pages
# and the sample board; doorkit-dev the library, its headers, the CMake package, doorkit.pc
# and the example doors' sources. Each carries the licence and the bundled notices.
foreach(component door dev)
  if(component STREQUAL door)
    set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/doorkit)
  else()
    set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/doorkit-dev)
  endif()
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/NOTICES DESTINATION ${doc_dir}
          COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME doorkit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the door kit's authors")
set(CPACK_PACKAGE_CONTACT "the door kit's authors <root@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "BBS door kit and the sysop pager door")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL door dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The programs go stripped; their symbols go apart, as a -dbgsym package beside them.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_DOOR_PACKAGE_NAME doorkit)
set(CPACK_DEBIAN_DOOR_PACKAGE_DEPENDS "libc6 (>= 2.34)")
# The sound card is opened at run time when there is one.
set(CPACK_DEBIAN_DOOR_PACKAGE_RECOMMENDS "libasound2")
set(CPACK_COMPONENT_DOOR_DESCRIPTION
    "The sysop pager door (sysop-pager) and the board tool (doorkit)\n\
with their manual pages and the sample board's texts.")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME doorkit-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
# The test kit draws the caller's screen with libvterm.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libc6-dev, libstdc++-12-dev | libstdc++-dev, libvterm-dev, pkg-config")
set(CPACK_COMPONENT_DEV_DESCRIPTION
    "The door kit for door authors: libdoorkit.a, <doorkit/door.h>,\n\
the CMake package DoorKit, doorkit.pc and the example doors.")
include(CPack)
