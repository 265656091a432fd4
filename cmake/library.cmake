# libdoorkit.a for door authors: the text helpers, the emulated PC and DOS, their host
# bindings, every kit folder and the door entry in one position-independent archive,
# with the public headers, a relocatable CMake package (DoorKit::doorkit) and doorkit.pc.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
find_package(Threads REQUIRED)

set(doorkit_library_parts doorkit_text doorkit_dos doorkit_pc ${host_libraries} ${kit_libraries}
                          doorkit_entry)
add_library(doorkit_lib STATIC)
# Door authors' programs may be position-independent executables or shared libraries.
foreach(part ${doorkit_library_parts})
  set_target_properties(${part} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_sources(doorkit_lib PRIVATE $<TARGET_OBJECTS:${part}>)
endforeach()
set_target_properties(doorkit_lib PROPERTIES OUTPUT_NAME doorkit EXPORT_NAME doorkit
                                             ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
target_link_libraries(doorkit_lib PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
target_compile_features(doorkit_lib INTERFACE cxx_std_20)
# Installed, <doorkit/door.h> is include/doorkit/door.h and the headers it includes keep
# the tree's paths below include/doorkit/.
target_include_directories(
  doorkit_lib INTERFACE $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}>
                        $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
                        $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/doorkit>)
add_library(DoorKit::doorkit ALIAS doorkit_lib)

# Everything `cmake --install` takes, built by `make install` and `make package`.
add_custom_target(doorkit_install_set)
add_dependencies(doorkit_install_set pager doorkit sample_board)

# doorkit_install_library(TARGET NAME [LINE...]): TARGET installed and exported as
# DoorKit::NAME. It may link only DoorKit targets and outside libraries; each LINE goes
# into DoorKitConfig.cmake to find those (find_dependency(...)).
function(doorkit_install_library target name)
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
  install(TARGETS ${target} EXPORT DoorKitTargets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
  add_dependencies(doorkit_install_set ${target})
  set_property(GLOBAL APPEND PROPERTY doorkit_package_dependencies ${ARGN})
endfunction()
doorkit_install_library(doorkit_lib doorkit "find_dependency(Threads)")
# The door authors' test kit, where it is built (it needs libvterm): DoorKit::testing.
if(TARGET doorkit_testing)
  doorkit_install_library(doorkit_testing testing "find_dependency(PkgConfig)"
                          "pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)")
endif()

# The public headers: those doorkit/public_headers.txt names and everything they include,
# found by reading the includes (a header that door.h comes to include is installed with it).
function(doorkit_header_closure out)
  set(todo ${ARGN})
  set(found)
  while(todo)
    list(POP_FRONT todo header)
    if(header IN_LIST found)
      continue()
    endif()
    list(APPEND found ${header})
    file(STRINGS ${CMAKE_SOURCE_DIR}/${header} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" included "${line}")
      if(EXISTS ${CMAKE_SOURCE_DIR}/${included})
        list(APPEND todo ${included})
      endif()
    endforeach()
  endwhile()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${found})
  set(${out} ${found} PARENT_SCOPE)
endfunction()
file(STRINGS ${CMAKE_SOURCE_DIR}/doorkit/public_headers.txt doorkit_header_roots REGEX "^[^#]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                                       ${CMAKE_SOURCE_DIR}/doorkit/public_headers.txt)
doorkit_header_closure(doorkit_public_headers ${doorkit_header_roots})
foreach(header ${doorkit_public_headers})
  get_filename_component(dir ${header} DIRECTORY)
  if(dir STREQUAL "doorkit")
    set(dir "")
  endif()
  install(FILES ${CMAKE_SOURCE_DIR}/${header}
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/doorkit/${dir} COMPONENT dev)
endforeach()

set(cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/DoorKit)
install(EXPORT DoorKitTargets NAMESPACE DoorKit:: DESTINATION ${cmake_dir} COMPONENT dev)
get_property(dependencies GLOBAL PROPERTY doorkit_package_dependencies)
list(REMOVE_DUPLICATES dependencies)
list(JOIN dependencies "\n" dependencies)
file(WRITE ${CMAKE_BINARY_DIR}/DoorKitConfig.cmake
     "include(CMakeFindDependencyMacro)\n"
     "${dependencies}\n"
     "include(\"\${CMAKE_CURRENT_LIST_DIR}/DoorKitTargets.cmake\")\n")
write_basic_package_version_file(${CMAKE_BINARY_DIR}/DoorKitConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/DoorKitConfig.cmake ${CMAKE_BINARY_DIR}/DoorKitConfigVersion.cmake
        DESTINATION ${cmake_dir} COMPONENT dev)

# doorkit.pc finds its prefix from where it lies, so a staged or moved tree works as it is.
set(pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH DOORKIT_PC_TO_PREFIX /prefix/${pc_dir} /prefix)
set(DOORKIT_PC_LIBS "-pthread")
foreach(lib ${CMAKE_DL_LIBS})
  string(APPEND DOORKIT_PC_LIBS " -l${lib}")
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/cmake/doorkit.pc.in ${CMAKE_BINARY_DIR}/doorkit.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/doorkit.pc DESTINATION ${pc_dir} COMPONENT dev)
