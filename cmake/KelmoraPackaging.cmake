# Installation layout and the Debian package.
#
# The install tree is laid out from the file system's root: the programs in /opt/kelmora (the
# launcher keeps the suite's local copies beside itself, so both programs need a folder of their
# own), links in /usr/bin, menu entries and the icon in /usr/share. `cmake --install` and the .deb
# use the same layout.

if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    set(CMAKE_INSTALL_PREFIX "/" CACHE PATH "Install prefix; the layout below starts at the root" FORCE)
endif()
set(KELMORA_LINK_DIR "usr/bin" CACHE STRING "Folder of the command links below the install prefix")
set(KELMORA_SHARE_DIR "usr/share" CACHE STRING "Folder of menu entries and icons below the install prefix")

# Absolute folder of the installed programs, as the menu entries must name it. The layout is meant
# for the prefix "/"; another prefix only stages it.
if(IS_ABSOLUTE "${KELMORA_INSTALL_DIR}")
    set(KELMORA_PROGRAM_PATH "${KELMORA_INSTALL_DIR}")
else()
    set(KELMORA_PROGRAM_PATH "/${KELMORA_INSTALL_DIR}")
endif()
cmake_path(NORMAL_PATH KELMORA_PROGRAM_PATH)
string(REGEX REPLACE "/$" "" KELMORA_PROGRAM_PATH "${KELMORA_PROGRAM_PATH}")

set(kelmora_packaging_src "${PROJECT_SOURCE_DIR}/packaging")
set(kelmora_packaging_out "${PROJECT_BINARY_DIR}/packaging")

foreach(entry kelmora-start kelmora-installer)
    configure_file("${kelmora_packaging_src}/${entry}.desktop.in"
                   "${kelmora_packaging_out}/${entry}.desktop" @ONLY)
    install(FILES "${kelmora_packaging_out}/${entry}.desktop"
            DESTINATION "${KELMORA_SHARE_DIR}/applications")
endforeach()
# The privileged helper's two polkit actions (update: no password at the machine; manage: an
# administrator), chosen by pkexec from the helper's path and its first word.
configure_file("${kelmora_packaging_src}/org.kelmora.policy.in"
               "${kelmora_packaging_out}/org.kelmora.policy" @ONLY)
install(FILES "${kelmora_packaging_out}/org.kelmora.policy"
        DESTINATION "${KELMORA_SHARE_DIR}/polkit-1/actions")
install(FILES "${kelmora_packaging_src}/kelmora.svg"
        DESTINATION "${KELMORA_SHARE_DIR}/icons/hicolor/scalable/apps")
install(FILES "${kelmora_packaging_src}/README.Debian" "${kelmora_packaging_src}/KelmoraStart.ini.example"
        DESTINATION "${KELMORA_SHARE_DIR}/doc/kelmora")

# Debian's documentation files and manual pages, compressed as dpkg expects them (no name or
# time in the gzip header, so that rebuilds give the same package).
function(kelmora_install_gzipped source destination name)
    file(MAKE_DIRECTORY "${kelmora_packaging_out}/gz")
    set(packed "${kelmora_packaging_out}/gz/${name}.gz")
    execute_process(COMMAND gzip -9n -c "${source}" OUTPUT_FILE "${packed}" COMMAND_ERROR_IS_FATAL ANY)
    install(FILES "${packed}" DESTINATION "${destination}")
endfunction()
configure_file("${kelmora_packaging_src}/changelog.Debian.in" "${kelmora_packaging_out}/changelog.Debian" @ONLY)
# A native package: its changelog is changelog.gz.
kelmora_install_gzipped("${kelmora_packaging_out}/changelog.Debian" "${KELMORA_SHARE_DIR}/doc/kelmora" changelog)
foreach(page kelmora-start kelmora-installer kelmora-users)
    kelmora_install_gzipped("${kelmora_packaging_src}/${page}.1" "${KELMORA_SHARE_DIR}/man/man1" ${page}.1)
endforeach()
install(FILES "${kelmora_packaging_src}/copyright" DESTINATION "${KELMORA_SHARE_DIR}/doc/kelmora")

# The installation's own "files" folder, which receives the redirection file.
install(DIRECTORY DESTINATION "${KELMORA_INSTALL_DIR}/files")

# Absolute links, as Debian wants between top-level folders; the launcher finds its folder through
# /proc/self/exe, so a link still runs it from /opt/kelmora.
function(kelmora_install_link link_name program)
    if(IS_ABSOLUTE "${KELMORA_INSTALL_DIR}")
        set(target "${KELMORA_INSTALL_DIR}/${program}")
    else()
        set(target "/${KELMORA_INSTALL_DIR}/${program}")
    endif()
    set(link "${kelmora_packaging_out}/links/${link_name}")
    file(MAKE_DIRECTORY "${kelmora_packaging_out}/links")
    file(CREATE_LINK "${target}" "${link}" SYMBOLIC)
    install(FILES "${link}" DESTINATION "${KELMORA_LINK_DIR}")
endfunction()
kelmora_install_link(kelmora-start KelmoraStart)
kelmora_install_link(kelmora-installer KelmoraInstaller)
kelmora_install_link(kelmora-users kelmora-users)

# The Debian package.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "kelmora")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Kelmora")
set(CPACK_PACKAGE_CONTACT "Kelmora maintainers <kelmora@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Launcher and installer that keep the Kelmora suite current")
set(CPACK_PACKAGE_DESCRIPTION
    "KelmoraStart logs users in against the suite's shared users file, has the\n\
installer bring over every program that is newer on the file server and\n\
starts the suite's main program. KelmoraInstaller copies programs from the\n\
server folder, keeping ten backups of each, and rolls them back.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kelmora maintainers <kelmora@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.org/kelmora")
# dpkg-shlibdeps finds the libraries the programs link, with their versions; the platform plugin Qt
# loads at run time is not among them, and without it no window opens.
find_program(KELMORA_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KELMORA_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "libqt6charts6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6network6 (>= 6.4), libqt6core6 (>= 6.4), qt6-qpa-plugins")
endif()
# The installer asks for administrator rights through pkexec; without it installs into the root-owned
# program folder are refused and the launcher goes on with the copies it has.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pkexec")
set(CPACK_STRIP_FILES ON)
include(CPack)
