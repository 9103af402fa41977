# SPDX-License-Identifier: GPL-3.0-or-later

# Installing Rollbild on a Linux desktop and packing it as a Debian package.
#
#   cmake --install build/release [--prefix DIR]
#       the program, its desktop entry, icon, AppStream metadata and manual
#       pages
#   cmake --build --preset release --target package
#       build/release/rollbild_<version>-1_<arch>.deb, with these and the
#       files Debian asks of a package
#
# Every file name the desktop sees carries the application's id. The
# version is the project's (the top CMakeLists.txt); the AppStream
# metadata's newest release and the changelog's newest entry name it too,
# and the packaging tests hold them to it.

include(GNUInstallDirs)

set(ROLLBILD_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)

# Folders an install creates are 0755 whatever the umask of whoever builds:
# a package with group-writable folders is one Debian refuses.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The program links system libraries only: an installed copy needs no
# library search path of its own (Qt's project set-up would give it one).
set_target_properties(rollbild PROPERTIES INSTALL_RPATH "")
install(TARGETS rollbild RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the package's) strips the program as Debian's dh_strip
# does: the plain strip before this keeps the compiler's .comment and any
# .note section, which lintian counts as unneeded.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(
      COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/rollbild\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")
install(FILES ${ROLLBILD_PACKAGING_DIR}/${ROLLBILD_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ROLLBILD_PACKAGING_DIR}/${ROLLBILD_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon is drawn at build time by a small tool of ours, from the curve the
# program shows first: the SVG and the PNGs come from the same drawing.
set(ROLLBILD_ICON_SIZES 16 22 24 32 48 64 128 256)
set(ROLLBILD_ICON_DIR ${CMAKE_BINARY_DIR}/icon)
# It needs no Qt: the curve's formula (draw) and libspng for the PNGs.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ICON_SPNG REQUIRED IMPORTED_TARGET spng)
add_executable(make_icon ${ROLLBILD_PACKAGING_DIR}/make_icon.cpp)
target_link_libraries(make_icon PRIVATE draw PkgConfig::ICON_SPNG)
set(ROLLBILD_ICON_FILES ${ROLLBILD_ICON_DIR}/rollbild.svg)
foreach(size ${ROLLBILD_ICON_SIZES})
  list(APPEND ROLLBILD_ICON_FILES ${ROLLBILD_ICON_DIR}/rollbild-${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${ROLLBILD_ICON_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ROLLBILD_ICON_DIR}
  COMMAND make_icon ${ROLLBILD_ICON_DIR} ${ROLLBILD_ICON_SIZES}
  DEPENDS make_icon
  COMMENT "Drawing the icon"
  VERBATIM)
add_custom_target(rollbild_icon ALL DEPENDS ${ROLLBILD_ICON_FILES})

install(FILES ${ROLLBILD_ICON_DIR}/rollbild.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${ROLLBILD_APP_ID}.svg)
foreach(size ${ROLLBILD_ICON_SIZES})
  install(FILES ${ROLLBILD_ICON_DIR}/rollbild-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${ROLLBILD_APP_ID}.png)
endforeach()

# The manual pages, English and German, and the package's changelog are
# installed compressed, as Debian wants them: gzip -9n stores no name and no
# time, so the same text always gives the same bytes.
find_program(ROLLBILD_GZIP gzip REQUIRED)
set(ROLLBILD_COMPRESSED_DIR ${CMAKE_BINARY_DIR}/compressed)
set(ROLLBILD_COMPRESSED_FILES)
function(rollbild_compress source output)
  set(output ${ROLLBILD_COMPRESSED_DIR}/${output})
  get_filename_component(folder ${output} DIRECTORY)
  get_filename_component(copy ${output} NAME_WLE)
  set(copy ${folder}/${copy})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${ROLLBILD_GZIP} -9nf ${copy}
    DEPENDS ${source}
    VERBATIM)
  set(ROLLBILD_COMPRESSED_FILES ${ROLLBILD_COMPRESSED_FILES} ${output} PARENT_SCOPE)
endfunction()
rollbild_compress(${ROLLBILD_PACKAGING_DIR}/rollbild.1 man/rollbild.1.gz)
rollbild_compress(${ROLLBILD_PACKAGING_DIR}/rollbild.de.1 man/de/rollbild.1.gz)
rollbild_compress(${ROLLBILD_PACKAGING_DIR}/changelog.Debian doc/changelog.Debian.gz)
add_custom_target(rollbild_compressed ALL DEPENDS ${ROLLBILD_COMPRESSED_FILES})

install(FILES ${ROLLBILD_COMPRESSED_DIR}/man/rollbild.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${ROLLBILD_COMPRESSED_DIR}/man/de/rollbild.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1)
# What only the Debian package carries (component "debian", left out of a
# plain install): the licence in Debian's machine-readable form and the
# package's changelog, in the folder named after the package, and lintian's
# overrides.
install(FILES ${ROLLBILD_PACKAGING_DIR}/copyright
              ${ROLLBILD_COMPRESSED_DIR}/doc/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/rollbild
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${ROLLBILD_PACKAGING_DIR}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME rollbild
        COMPONENT debian EXCLUDE_FROM_ALL)

# The Debian package. Its dependencies are read from the binary by
# dpkg-shlibdeps; saving TIFF needs Qt's TIFF plugin, and the toolkit's own
# texts in German need Qt's translations, which no library dependency names.
# On Wayland, Qt's Wayland plugin lets the program run natively; without it
# Qt runs it through XWayland. Set ROLLBILD_PACKAGE_MAINTAINER to whoever
# builds the package for others.
set(ROLLBILD_PACKAGE_MAINTAINER "Rollbild developers <rollbild@example.org>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rollbild)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Rollbild")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "draws rolling-circle curves (hypotrochoids and epitrochoids)")
# The long description, one line of the package's control file each.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Rollbild draws rolling-circle curves pixel by pixel: a wheel rolls inside a"
  "fixed circle (a hypotrochoid) or outside it (an epitrochoid), and a pen at"
  "some distance from the wheel's centre traces the curve. It can generate"
  "random curves on its own, and clear, fit, copy and save its picture (PNG,"
  "XPM, BMP, JPEG, TIFF). The program's texts are in German.")
set(CPACK_PACKAGE_CONTACT ${ROLLBILD_PACKAGE_MAINTAINER})
set(CPACK_STRIP_FILES ON)
# The same sources give the same package, byte for byte: every time in it
# (the files', the archives', gzip's) is SOURCE_DATE_EPOCH, which CPack's DEB
# generator honours. Unless the caller sets it, it is the time of the last
# commit, or where the sources are no git checkout, that of the changelog's
# newest entry, as Debian's own package builds take it. It is read when the
# package is packed, so a commit made after configuring counts.
find_package(Git QUIET)
find_program(ROLLBILD_DPKG_PARSECHANGELOG dpkg-parsechangelog)
set(ROLLBILD_PACKAGE_TIME_SCRIPT ${CMAKE_BINARY_DIR}/CPackPackageTime.cmake)
file(CONFIGURE OUTPUT ${ROLLBILD_PACKAGE_TIME_SCRIPT} @ONLY CONTENT [=[
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "")
  if(EXISTS "@GIT_EXECUTABLE@")
    # Only a checkout of these sources: not a repository they lie in untracked.
    execute_process(COMMAND "@GIT_EXECUTABLE@" -C "@CMAKE_SOURCE_DIR@" rev-parse --show-toplevel
                    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    file(REAL_PATH "@CMAKE_SOURCE_DIR@" sources)
    if(top AND EXISTS "${top}")
      file(REAL_PATH "${top}" top)
    endif()
    if(top STREQUAL sources)
      execute_process(COMMAND "@GIT_EXECUTABLE@" -C "@CMAKE_SOURCE_DIR@" log -1 --format=%ct
                      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
  endif()
  if(NOT epoch MATCHES "^[0-9]+$" AND EXISTS "@ROLLBILD_DPKG_PARSECHANGELOG@")
    execute_process(COMMAND "@ROLLBILD_DPKG_PARSECHANGELOG@" -l "@ROLLBILD_PACKAGING_DIR@/changelog.Debian"
                            -S Timestamp
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  else()
    message(WARNING "No time of the sources (no git, no dpkg-parsechangelog): the package records the time of packing")
  endif()
endif()
]=])
set(CPACK_PROJECT_CONFIG_FILE ${ROLLBILD_PACKAGE_TIME_SCRIPT})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ROLLBILD_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-image-formats-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
# One package of everything: what a plain install puts in place and the
# Debian component.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified debian)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
include(CPack)
