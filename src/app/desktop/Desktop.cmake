# The user manual beside the built program, and what `cmake --install` puts
# on a Linux desktop: the manual beside the binary (the data files install
# with their generators), a menu entry, the icon and the MIME type of score
# files, so file managers open *.mlo files with Melonta.

set(MELONTA_MANUAL_FILES ${PROJECT_SOURCE_DIR}/docs/manual.md ${PROJECT_SOURCE_DIR}/docs/keyboard.md
    ${PROJECT_SOURCE_DIR}/docs/screenshot.png)
foreach(doc ${MELONTA_MANUAL_FILES})
  get_filename_component(name ${doc} NAME)
  if(EXISTS ${doc})
    configure_file(${doc} ${MELONTA_DATA_OUTPUT_DIR}/${name} COPYONLY)
    install(FILES ${doc} DESTINATION bin)
  endif()
endforeach()

set(_desktop ${CMAKE_CURRENT_LIST_DIR})
install(FILES ${_desktop}/melonta.desktop DESTINATION share/applications)
install(FILES ${_desktop}/melonta.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${_desktop}/melonta-mime.xml DESTINATION share/mime/packages RENAME melonta.xml)
install(FILES ${_desktop}/melonta-mime.svg DESTINATION share/icons/hicolor/scalable/mimetypes
        RENAME application-x-melonta-score.svg)
