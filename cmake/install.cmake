# Installation (GNUInstallDirs) and the Debian packages (CPack).
#
#   runtime  qmv-panel (with its web view's module in lib/qmv), qmv-simulate, qmv-export, qmv-history,
#            qmv-report,
#            qmv-make-pictures;
#            the sample plant with its pictures in
#            share/qmv/sample; the README
#   dev      the panel's widget: its one header (<qmv/panel/status_panel.h>), the static libraries it
#            is made of, and the CMake package (find_package(qmv) gives qmv::panel)
#
# cmake --install BUILD [--prefix DIR]; cpack -G DEB in BUILD makes qmv-panel_*.deb and
# qmv-panel-dev_*.deb.

include(CMakePackageConfigHelpers)

set(QMV_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/qmv)
set(QMV_EXPORTED qmv_warnings qmv_core qmv_workbook qmv_trend)
foreach(layer ${QMV_LAYERS})
  list(APPEND QMV_EXPORTED qmv_${layer})
endforeach()
set_target_properties(qmv_warnings PROPERTIES EXPORT_NAME warnings)

if(TARGET qmv_panel_embed)
  list(APPEND QMV_EXPORTED qmv_panel_host qmv_panel_export qmv_panel_input qmv_panel_view qmv_panel_embed)
  install(TARGETS qmv-panel qmv-report qmv-make-pictures RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
  # The web view's module, where qmv-panel looks for it (QMV_WEB_MODULE_FROM_BIN).
  install(TARGETS qmv-panel-web LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/qmv COMPONENT runtime)
  install(FILES ${PROJECT_SOURCE_DIR}/app/embed/status_panel.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/qmv/panel
          COMPONENT dev)
endif()
if(TARGET qmv-simulate)
  install(TARGETS qmv-simulate qmv-export qmv-history RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
endif()

install(TARGETS ${QMV_EXPORTED} EXPORT qmvTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(EXPORT qmvTargets NAMESPACE qmv:: DESTINATION ${QMV_CMAKE_DIR} COMPONENT dev)
if(TARGET qmv_panel_embed)
  set(QMV_HAS_PANEL TRUE)
else()
  set(QMV_HAS_PANEL FALSE)
endif()
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/qmvConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/qmvConfig.cmake INSTALL_DESTINATION ${QMV_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/qmvConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/qmvConfig.cmake ${PROJECT_BINARY_DIR}/qmvConfigVersion.cmake
        DESTINATION ${QMV_CMAKE_DIR} COMPONENT dev)

# The sample plant as the build leaves it (with the pictures it draws), without what a panel run
# on it may have written.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/sample/ DESTINATION ${CMAKE_INSTALL_DATADIR}/qmv/sample COMPONENT runtime
        PATTERN log EXCLUDE PATTERN TovinPresets.ini EXCLUDE PATTERN "history.sqlite*" EXCLUDE PATTERN "*.part" EXCLUDE PATTERN ".*.tmp" EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT runtime)

set(QMV_PACKAGE_CONTACT "QMV panel maintainers <qmv-panel@localhost>"
    CACHE STRING "The Maintainer of the Debian packages")
set(CPACK_PACKAGE_NAME qmv-panel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Fault statistics for the operator panels of a production line")
set(CPACK_PACKAGE_CONTACT ${QMV_PACKAGE_CONTACT})
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME qmv-panel)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME qmv-panel-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "qt6-base-dev, libxlsxwriter-dev")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "One machine's fault statistics on an operator panel (qmv-panel), \
with the line simulator, the picture generator and a sample plant")
set(CPACK_COMPONENT_DEV_DESCRIPTION "The fault-statistics control's libraries and headers, \
and qmv::panel to embed it in a Qt application")
include(CPack)

# The installation in a prefix of its own, the embedding example built against it, and the
# packages. A sanitizer build's libraries need the sanitizers in whatever links them: not there.
if(QMV_BUILD_TESTS AND TARGET qmv_panel_embed AND NOT QMV_SANITIZE AND NOT QMV_TSAN)
  add_test(NAME qmv_install_and_embed
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/packaging/install_embed.sh ${PROJECT_BINARY_DIR}
                   ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/install_test)
  set_tests_properties(qmv_install_and_embed PROPERTIES TIMEOUT 300)
endif()
