# `cpack` in the build folder makes a Debian package of what `cmake --install` puts under /usr. Its dependencies are
# found by dpkg-shlibdeps (Debian: dpkg-dev) from the libraries the program links, so they name the Qt and curl
# runtime packages of the distribution the package was built on.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnel-client)
set(CPACK_PACKAGE_VENDOR "Varnel")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Varnel Client maintainers <maintainers@varnel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client for the zones and records of a PowerDNS server")
set(CPACK_PACKAGE_DESCRIPTION
    "Varnel Client manages the DNS zones and resource records of a PowerDNS\n\
Authoritative server through its HTTP API: list the zones of a group, read and\n\
change a zone's settings, and add, change and remove its records, with every\n\
step logged. Remote servers are reached over verified TLS.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The trusted authorities that https:// servers are verified against, and the libcurl that knows every option the
# client sets (the symbols alone, which shlibdeps reads, do not tell).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ca-certificates, libcurl4 (>= 7.85.0)")
include(CPack)
