# Where `cmake --install` puts things, and the Debian package that
# `cmake --build BUILD --target package` makes from the same install rules:
#
#   bin/melonta                         the program
#   share/melonta/                      its data: melonta.db, unicode.ini, the
#                                       notation fonts, docs/ (the manual) and
#                                       examples/ (the program finds them
#                                       relative to itself: ../share/melonta)
#   share/applications, share/icons,    menu entry, icons and the MIME type of
#   share/mime/packages                 *.mlo files (dpkg's triggers refresh
#                                       the desktop's caches)
#
# Included from the top CMakeLists before the folders that add install rules.

include(GNUInstallDirs)
set(MELONTA_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/melonta)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME melonta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR BrelotWorkshop)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for scores in numbered musical notation (jianpu)")
set(CPACK_PACKAGE_DESCRIPTION
    "Melonta is a desktop editor for scores in numbered musical notation (jianpu). A melody is typed much as \
into a word processor; slurs, brackets, titles and pictures follow the notes; scores are played through MIDI, \
printed and exported. Scores are stored in compressed .mlo files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# melonta_<version>_<arch>.deb
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(MELONTA_PACKAGE_MAINTAINER "Melonta developers <melonta@localhost>" CACHE STRING
    "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MELONTA_PACKAGE_MAINTAINER}")

# What the program needs at run time on Debian 12, listed by hand (dpkg-shlibdeps
# is not part of a fresh machine's build set-up). The libraries are those the
# program links (`readelf -d bin/melonta | grep NEEDED`, owners by `dpkg -S`);
# whoever links another library adds its package here. The X11 and offscreen
# platform plugins come with libqt6gui6. fonts-noto-cjk draws the Chinese
# interface and stands in for the scores' text face 宋体.
set(MELONTA_DEB_DEPENDS
  "libc6 (>= 2.34)"
  "libgcc-s1 (>= 3.0)"
  "libstdc++6 (>= 12)"
  "libqt6core6 (>= 6.4)"
  "libqt6gui6 (>= 6.4)"
  "libqt6widgets6 (>= 6.4)"
  "libqt6network6 (>= 6.4)"
  "libqt6printsupport6 (>= 6.4)"
  "libqt6svg6 (>= 6.4)"
  "libgif7 (>= 5.1)"
  "libsqlite3-0 (>= 3.7.14)"
  "libfluidsynth3 (>= 2.3)"
  "libasound2 (>= 1.2)"
  "timgm6mb-soundfont | fluid-soundfont-gm"
  "libx11-6"
  "fonts-noto-cjk")
# Not needed to run: Qt's Chinese dialog texts, and picture formats beyond
# PNG, JPEG and GIF (TIFF, WebP) for pictures placed in scores.
set(MELONTA_DEB_RECOMMENDS
  "qt6-translations-l10n"
  "qt6-image-formats-plugins")
list(JOIN MELONTA_DEB_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
list(JOIN MELONTA_DEB_RECOMMENDS ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)

include(CPack)
