# What the installed program brings besides its two executables (the desktop
# entry, AppStream metadata, manual pages, the copyright and changelog files
# Debian wants), and the settings `cpack -G DEB` builds the package from.
# Included from the top CMakeLists before the folders, so that the
# application id is known where the icons are installed.

# One reverse-DNS id names the desktop entry, the metainfo and the icons.
# All lower case: the AppStream validator flags capitals in an id.
set(MARENDO_APP_ID org.marendo.marendo)
set(pkg_dir ${CMAKE_CURRENT_LIST_DIR})
set(pkg_out ${CMAKE_BINARY_DIR}/packaging)
set(doc_dir share/doc/${PROJECT_NAME})

install(FILES ${CMAKE_SOURCE_DIR}/data/${MARENDO_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${pkg_dir}/${MARENDO_APP_ID}.metainfo.xml DESTINATION share/metainfo)

# The copyright file in Debian's machine-readable form carries the licence
# text of LICENSE, each line indented and each blank line written as " .".
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/LICENSE ${pkg_dir}/copyright.in)
file(READ ${CMAKE_SOURCE_DIR}/LICENSE license_text)
string(FIND "${license_text}" "Permission is hereby granted" body_at)
if(body_at LESS 0)
  message(FATAL_ERROR "LICENSE: the MIT permission notice is missing")
endif()
string(SUBSTRING "${license_text}" ${body_at} -1 license_body)
string(STRIP "${license_body}" license_body)
string(REPLACE "\n\n" "\n.\n" license_body "${license_body}")
string(REPLACE "\n" "\n " MARENDO_LICENSE_BODY " ${license_body}")
configure_file(${pkg_dir}/copyright.in ${pkg_out}/copyright @ONLY)
install(FILES ${pkg_out}/copyright DESTINATION ${doc_dir})

# Manual pages and the changelog go in gzipped with -9n: no name and no time
# stamp in the header, so the same sources always give the same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(gz_files)
function(marendo_gzip src name)
  set(plain ${pkg_out}/gz/${name})
  add_custom_command(
    OUTPUT ${plain}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${src} ${plain}
    COMMAND ${GZIP_PROGRAM} -9nf ${plain}
    DEPENDS ${src}
    COMMENT "Compressing ${name}")
  set(gz_files ${gz_files} ${plain}.gz PARENT_SCOPE)
endfunction()
foreach(page marendo marendo-step)
  configure_file(${pkg_dir}/${page}.1 ${pkg_out}/man/${page}.1 @ONLY)
  marendo_gzip(${pkg_out}/man/${page}.1 ${page}.1)
  install(FILES ${pkg_out}/gz/${page}.1.gz DESTINATION share/man/man1)
endforeach()
marendo_gzip(${pkg_dir}/changelog changelog.Debian)
install(FILES ${pkg_out}/gz/changelog.Debian.gz DESTINATION ${doc_dir})
add_custom_target(package_files ALL DEPENDS ${gz_files})

# The Debian package: `make package`, or `cpack -G DEB` in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Marendo developers")
set(CPACK_PACKAGE_CONTACT "Marendo developers <marendo@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive test bench for offsetting a polygon")
set(CPACK_PACKAGE_DESCRIPTION
    "Draw a closed polygon with the mouse on a ruled grid and offset it inward or\n\
outward one pixel at a time while a button is held. Every step is validated\n\
first (at least three corners, closed, no repeated corner, no crossing edges,\n\
exactly one full turn) and timed with the processor's cycle counter.\n\
Polygons travel as well-known text (WKT) through the clipboard and files.\n\
.\n\
The package also holds marendo-step, which runs the same offset steps on WKT\n\
input without a window or a display, for scripts and timings.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Marendo developers <marendo@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
