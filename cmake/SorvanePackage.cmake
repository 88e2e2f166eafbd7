# What `cmake --install` puts where, and the Debian package CPack makes of it
# (`./dev package`): the program, sorvane-dict, the desktop entry, the icons, the AppStream
# metainfo, the manual pages and the package's own documents.

include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(_resources ${PROJECT_SOURCE_DIR}/resources)
set(_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/sorvane)

install(TARGETS sorvane sorvane-dict RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${_resources}/sorvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_resources}/sorvane.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        RENAME example.sorvane.Sorvane.metainfo.xml)
foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${_resources}/sorvane-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME sorvane.png)
endforeach()

# Manual pages and the changelog go compressed, without a time stamp, as Debian keeps them.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
function(_sorvane_gzip source output)
    add_custom_command(OUTPUT ${output}
        COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${source} > ${output}
        DEPENDS ${source} VERBATIM)
endfunction()
set(_compressed)
foreach(page sorvane sorvane-dict)
    _sorvane_gzip(${_resources}/${page}.1 ${CMAKE_CURRENT_BINARY_DIR}/${page}.1.gz)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    list(APPEND _compressed ${CMAKE_CURRENT_BINARY_DIR}/${page}.1.gz)
endforeach()
_sorvane_gzip(${_resources}/changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
list(APPEND _compressed ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_target(sorvane_documents ALL DEPENDS ${_compressed})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz ${_resources}/copyright DESTINATION ${_docdir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Anna Kravets <anna.kravets@sorvane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "German-Russian dictionary editor")
set(CPACK_PACKAGE_DESCRIPTION
    "Sorvane shows a German-Russian dictionary, a table of word pairs, in a\n"
    "grid where every pair can be edited, inserted and deleted, filtered by\n"
    "its first letter or by a filter expression, sorted and searched by\n"
    "either column, and written to a text report. The package also holds\n"
    "sorvane-dict, which makes, converts and inspects dictionary files from\n"
    "the command line.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://sorvane.example/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The fonts the window's designed font names are matched to.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, fonts-urw-base35")
include(CPack)
