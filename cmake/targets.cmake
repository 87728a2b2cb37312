include(GNUInstallDirs)

set(ZIM_PRECOMPILED_HEADER ${CMAKE_CURRENT_LIST_DIR}/precompiled.h)

# zim_add_library(NAME ROOT dir FOLDERS folder... [USES library])
#
# A shared library made of one object library per folder of ROOT. Sources are found by globbing, so a
# new file needs no mention here.
function(zim_add_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ROOT;USES" "FOLDERS")
  set(root ${PROJECT_SOURCE_DIR}/${arg_ROOT})

  add_library(${name} SHARED)
  add_library(ZIM::${name} ALIAS ${name})
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
  target_compile_features(${name} PUBLIC cxx_std_20)
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${root}>
                                            $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/zim>)
  target_link_libraries(${name} PUBLIC ${arg_USES})
  # Calls between the library's own functions bind inside it, without a stop in the procedure linkage table.
  target_link_options(${name} PRIVATE LINKER:--no-undefined LINKER:-Bsymbolic-functions)

  foreach(folder IN LISTS arg_FOLDERS)
    # The headers are installed even when a folder has no source of its own.
    install(DIRECTORY ${root}/${folder} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zim FILES_MATCHING PATTERN "*.h")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${root}/${folder}/*.cpp)
    if(NOT sources)
      continue()
    endif()
    add_library(zim_${folder} OBJECT ${sources})
    target_include_directories(zim_${folder} PRIVATE ${root})
    target_link_libraries(zim_${folder} PRIVATE Eigen3::Eigen ${arg_USES})
    target_precompile_headers(zim_${folder} PRIVATE ${ZIM_PRECOMPILED_HEADER})
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:zim_${folder}>)
  endforeach()
endfunction()
