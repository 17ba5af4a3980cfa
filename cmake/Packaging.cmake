# cpack builds a .deb of whatever `cmake --install` puts in place (see dist/).
#     cmake --build --preset default && (cd build/default && cpack)
# Library dependencies are read off the binary by dpkg-shlibdeps; the fonts the
# language table needs are named by hand, since the game finds them through fontconfig.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME scrubla)
set(CPACK_PACKAGE_VENDOR "The Scrubla developers")
set(CPACK_PACKAGE_CONTACT "The Scrubla developers <developers@scrubla.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Picture erasing puzzle game")
set(CPACK_PACKAGE_DESCRIPTION
    "Each level shows a picture; erase one part of it in a single stroke to uncover what lies beneath.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcurl is opened at run time (sdk/net/Http.cpp), so the library scan cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fontconfig, fonts-dejavu-core, fonts-wqy-microhei, fonts-ipaexfont-gothic, libcurl4")
include(CPack)
