# The user manual (docs/, shown by the help window with its pictures and the
# pages it links to) and the example scores (examples/) beside the built
# program, and what `cmake --install` puts on a Linux desktop: the same two
# folders beside the program's data (the data files install with their
# generators), a menu entry, the icon and the MIME type of score files, so
# file managers open *.mlo files with Melonta.

file(GLOB MELONTA_DOC_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md ${PROJECT_SOURCE_DIR}/docs/*.png)
file(GLOB MELONTA_EXAMPLE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.mlo)
foreach(file ${MELONTA_DOC_FILES})
  get_filename_component(name ${file} NAME)
  configure_file(${file} ${MELONTA_DATA_OUTPUT_DIR}/docs/${name} COPYONLY)
endforeach()
foreach(file ${MELONTA_EXAMPLE_FILES})
  get_filename_component(name ${file} NAME)
  configure_file(${file} ${MELONTA_DATA_OUTPUT_DIR}/examples/${name} COPYONLY)
endforeach()
install(FILES ${MELONTA_DOC_FILES} DESTINATION ${MELONTA_INSTALL_DATADIR}/docs)
install(FILES ${MELONTA_EXAMPLE_FILES} DESTINATION ${MELONTA_INSTALL_DATADIR}/examples)

set(_desktop ${CMAKE_CURRENT_LIST_DIR})
install(FILES ${_desktop}/melonta.desktop DESTINATION share/applications)
install(FILES ${_desktop}/melonta.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${_desktop}/melonta-mime.xml DESTINATION share/mime/packages RENAME melonta.xml)
install(FILES ${_desktop}/melonta-mime.svg DESTINATION share/icons/hicolor/scalable/mimetypes
        RENAME application-x-melonta-score.svg)
