# The package for find_package(ZIM): the targets ZIM::ZIMPLVImpl and, under it, ZIM::ZIMPlatform.

include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/ZIM)
install(TARGETS ZIMPlatform ZIMPLVImpl EXPORT ZIM)
install(EXPORT ZIM NAMESPACE ZIM:: FILE ZIMConfig.cmake DESTINATION ${package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/ZIMConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/ZIMConfigVersion.cmake DESTINATION ${package_dir})
