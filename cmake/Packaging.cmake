# Installing Fabrion Kx as a desktop program, and the Debian package made of that installation
# with CPack (bash scripts/package.sh). The package's version is the project version.
#
# Layout under the prefix (/usr in the package):
#   bin/fabrionkx, bin/kxdb, bin/kxreport
#   share/fabrionkx/schema     the schema scripts and system layouts a new user's database is
#                              made from
#   share/fabrionkx/pictures   the home-page pictures copied into each user's data folder
#   share/fabrionkx/samples    a sample report layout with data for kxreport
#   share/applications, share/metainfo, share/icons/hicolor   the menu entry
#   share/man/man1, share/doc/fabrionkx                         manual pages, copyright, changelog
# The program recognises this layout by share/fabrionkx beside its own folder (app/datafolder.h).
include(GNUInstallDirs)
# Directories made by the installation are 0755, whatever the builder's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(KX_APP_ID com.fabrionkx.fabrionkx)
set(KX_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/fabrionkx)
set(KX_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/fabrionkx)
set(KX_MAINTAINER "Fabrion Kx developers <maintainers@fabrionkx.com>")
set(KX_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(KX_GENERATED_DIR ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS fabrionkx kxdb kxreport RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/schema/ DESTINATION ${KX_SHARE_DIR}/schema
        FILES_MATCHING PATTERN "*.sql" PATTERN "*.layouts" PATTERN "*.fr3" PATTERN "README.md")
install(FILES ${CMAKE_SOURCE_DIR}/resources/main.jpg ${CMAKE_SOURCE_DIR}/resources/wostep3.jpg
              ${CMAKE_SOURCE_DIR}/resources/wostep4.jpg
        DESTINATION ${KX_SHARE_DIR}/pictures)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/reports/engine/tool/samples/
        DESTINATION ${KX_SHARE_DIR}/samples)

# Menu entry, its icon in the usual sizes and the software-centre description.
install(FILES ${KX_PACKAGING_DIR}/${KX_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/fabrionkx-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME fabrionkx.png)
endforeach()
configure_file(${KX_PACKAGING_DIR}/${KX_APP_ID}.metainfo.xml.in
               ${KX_GENERATED_DIR}/${KX_APP_ID}.metainfo.xml @ONLY)
install(FILES ${KX_GENERATED_DIR}/${KX_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Debian's documentation files: the copyright, a compressed changelog whose top entry is the
# project version, and the manual pages (gzip -n: no time stamp inside, so the same sources give
# the same file).
execute_process(COMMAND date -u -R -d "${KX_RELEASE_DATE}"
                OUTPUT_VARIABLE KX_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(${KX_PACKAGING_DIR}/changelog.in ${KX_GENERATED_DIR}/changelog @ONLY)
execute_process(COMMAND gzip -9 -n -f -k ${KX_GENERATED_DIR}/changelog)
install(FILES ${KX_PACKAGING_DIR}/copyright ${KX_GENERATED_DIR}/changelog.gz
        DESTINATION ${KX_DOC_DIR})
foreach(program fabrionkx kxdb kxreport)
  configure_file(${KX_PACKAGING_DIR}/man/${program}.1 ${KX_GENERATED_DIR}/${program}.1 COPYONLY)
  execute_process(COMMAND gzip -9 -n -f -k ${KX_GENERATED_DIR}/${program}.1)
  install(FILES ${KX_GENERATED_DIR}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fabrionkx)
set(CPACK_PACKAGE_VENDOR "Fabrion Kx developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "production flow and costing for a small manufacturer")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.fabrionkx.com")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Fabrion Kx describes how products are made (processes with cost rates and
materials, process templates), raises work orders and follows every work
order across the shop floor. It keeps the trading records of a small
business: invoices, cash bills, supplier payments, stock receipts and issues.
Every list and document prints through report layouts kept in the database.

The package holds the desktop program with its menu entry, kxdb (create,
upgrade, back up and restore database files) and kxreport (print report
layouts to PDF, XLS, HTML, RTF or JPEG files without a window).")
# Libraries come from the binaries (dpkg-shlibdeps); the embedded database engine is a plug-in
# the client library loads, and the report fonts are looked up by name, so both are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "firebird3.0-server-core, fonts-liberation2, fonts-dejavu-core")
include(CPack)
