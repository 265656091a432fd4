# doorkit_example(DIR): builds the example door in examples/DIR (its own CMakeLists.txt)
# and installs its sources for door authors.
function(doorkit_example dir)
  add_subdirectory(${dir})
  install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doorkit/examples/${dir} COMPONENT dev)
endfunction()
