# What `cmake --install` puts where (GNUInstallDirs), in two components that CPack makes into
# the Debian packages orvo-till and orvo-server.
include(GNUInstallDirs)

set(pkg ${PROJECT_SOURCE_DIR}/packaging)
set(gen ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${gen})

# Man pages and the Debian changelog compressed as Debian wants them (-n: no time stamp).
set(zipped)
foreach(src man/orvo-till.1 man/orvo-server.1 changelog)
  get_filename_component(name ${src} NAME)
  add_custom_command(OUTPUT ${gen}/${name}.gz
                     COMMAND gzip -9nc ${pkg}/${src} > ${gen}/${name}.gz
                     DEPENDS ${pkg}/${src} VERBATIM)
  list(APPEND zipped ${gen}/${name}.gz)
endforeach()
add_custom_target(orvo_install_files ALL DEPENDS ${zipped})

# A prefix that cannot be written to is named before anything is copied, so that nothing is
# left half-installed.
foreach(component till server)
  install(CODE "
    set(where \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    execute_process(COMMAND sh -c \"mkdir -p \\\"\$1\\\" && : > \\\"\$1/.orvo-install-probe\\\" && rm -f \\\"\$1/.orvo-install-probe\\\"\" probe \"\${where}\"
                    RESULT_VARIABLE failed ERROR_VARIABLE why OUTPUT_QUIET)
    if(failed)
      string(STRIP \"\${why}\" why)
      message(FATAL_ERROR \"orvo: cannot install into \${where}: it cannot be written (\${why}). \"
                          \"Choose a prefix you may write to (cmake --install BUILD --prefix DIR), \"
                          \"or install as root. Nothing was installed.\")
    endif()
  " COMPONENT ${component})
endforeach()

set(doc ${CMAKE_INSTALL_DATAROOTDIR}/doc)
foreach(component till server)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${pkg}/copyright
          DESTINATION ${doc}/orvo-${component} COMPONENT ${component})
  install(FILES ${gen}/changelog.gz RENAME changelog.Debian.gz
          DESTINATION ${doc}/orvo-${component} COMPONENT ${component})
endforeach()

if(TARGET orvo-till)
  install(TARGETS orvo-till RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT till)
  install(FILES ${gen}/orvo-till.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT till)
  install(FILES ${pkg}/orvo-till.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications
          COMPONENT till)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/svg/app_icon.svg RENAME orvo-till.svg
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps COMPONENT till)
  foreach(icon 16:108 32:107 48:143)
    string(REPLACE ":" ";" icon ${icon})
    list(GET icon 0 size)
    list(GET icon 1 number)
    install(FILES ${PROJECT_BINARY_DIR}/resources/generated/icons/${number}.png
            RENAME orvo-till.png
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps
            COMPONENT till)
  endforeach()
endif()

install(TARGETS orvo-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
install(FILES ${gen}/orvo-server.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT server)
# The unit names the installed program and its environment file, so it is written when the
# prefix is known: at install time (CPack installs under /usr). Under /usr the settings go to
# /etc and the unit where Debian 12 keeps packaged units; under another prefix, beside it.
install(CODE "
  set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
  if(prefix STREQUAL \"/usr\")
    set(etc /etc)
    set(units /lib/systemd/system)
  else()
    set(etc \"\${prefix}/etc\")
    set(units \"\${prefix}/lib/systemd/system\")
  endif()
  set(ORVO_BINDIR \"\${prefix}/${CMAKE_INSTALL_BINDIR}\")
  set(ORVO_ENVIRONMENT_FILE \"\${etc}/default/orvo-server\")
  configure_file(${pkg}/orvo-server.service.in ${gen}/unit/orvo-server.service @ONLY)
  # file(INSTALL) adds DESTDIR itself, as CPack's staging uses.
  file(INSTALL ${gen}/unit/orvo-server.service DESTINATION \"\${units}\")
  file(INSTALL ${pkg}/orvo-server.default DESTINATION \"\${etc}/default\"
       RENAME orvo-server)
" COMPONENT server)

# CPack: one Debian package per component, dependencies found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvo)
set(CPACK_PACKAGE_VENDOR "Orvo")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Orvo developers <dev@orvo.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Installed with DESTDIR, so the install step sees the real prefix (/usr) for the unit.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL till server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_TILL_PACKAGE_NAME orvo-till)
set(CPACK_DEBIAN_TILL_PACKAGE_SECTION x11)
# The platform plugins come with libqt6gui6, which dpkg-shlibdeps finds; fonts for invoices
# (Arial metrics) and CUPS for printing are wanted but not needed to sell.
set(CPACK_DEBIAN_TILL_PACKAGE_RECOMMENDS "fonts-liberation2, cups-client")
set(CPACK_COMPONENT_TILL_DESCRIPTION
    "shop till terminal\nThe Orvo till: looks items up on the shop's server, prices and totals\nthe sale, takes payments, drives the drawer and pole display and prints\nreceipts, invoices and delivery notes.")
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME orvo-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser")
set(CPACK_COMPONENT_SERVER_DESCRIPTION
    "shop server for Orvo tills\nThe Orvo server answers the shop's tills over DCE/RPC inside TLS from the\nshop's database: a SQLite file, or a PostgreSQL database several servers\nshare. Its admin commands make the shop, enrol tills, import items and\ncustomers, and back the shop up; its back office serves the owner over\nHTTPS. It runs as the systemd service orvo-server.")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${pkg}/debian/server/postinst ${pkg}/debian/server/prerm ${pkg}/debian/server/postrm
    ${pkg}/debian/server/conffiles)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
