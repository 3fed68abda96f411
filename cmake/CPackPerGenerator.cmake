# Read by cpack once for each generator: the installer is named for what it is,
# quorvel-analog-<version>-setup.exe beside the portable quorvel-analog-<version>-win64.zip.
if(CPACK_GENERATOR STREQUAL "NSIS")
    string(REPLACE "-win64" "-setup" CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}")
endif()
