# The program as an installed desktop application: its version answer, the
# installed tree, and the freedesktop validators run on that tree.

# No display: the version is answered before any window system is needed.
set(talvex_no_display "QT_QPA_PLATFORM=xcb;DISPLAY=;WAYLAND_DISPLAY=")
string(REPLACE "." "\\." talvex_version_pattern "${PROJECT_VERSION}")

add_test(NAME talvex_version COMMAND talvex --version)
set_tests_properties(talvex_version PROPERTIES
  PASS_REGULAR_EXPRESSION "^Talvex ${talvex_version_pattern}\n$"
  ENVIRONMENT "${talvex_no_display}"
  TIMEOUT 60)

# Installs into a fresh prefix inside the build; the tests below look at it.
set(talvex_install_prefix ${CMAKE_BINARY_DIR}/install-check)
add_test(NAME install_into_prefix
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DPREFIX=${talvex_install_prefix} -DINSTALL=ON
          -P ${CMAKE_CURRENT_SOURCE_DIR}/check_install.cmake)
set_tests_properties(install_into_prefix PROPERTIES FIXTURES_SETUP installed_tree TIMEOUT 300)

add_test(NAME install_tree
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DPREFIX=${talvex_install_prefix}
          -DVERSION=${PROJECT_VERSION} -P ${CMAKE_CURRENT_SOURCE_DIR}/check_install.cmake)
set_tests_properties(install_tree PROPERTIES
  FIXTURES_REQUIRED installed_tree
  ENVIRONMENT "${talvex_no_display}"
  TIMEOUT 120)

# name, program, its package, arguments separated by "|".
function(talvex_validator_test name tool package arguments)
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DTOOL=${tool} -DPACKAGE=${package} "-DARGUMENTS=${arguments}"
            -P ${CMAKE_CURRENT_SOURCE_DIR}/run_validator.cmake)
  set_tests_properties(${name} PROPERTIES
    FIXTURES_REQUIRED installed_tree
    SKIP_REGULAR_EXPRESSION "Skipped: "
    TIMEOUT 120)
endfunction()

talvex_validator_test(desktop_entry_valid desktop-file-validate desktop-file-utils
  "${talvex_install_prefix}/share/applications/org.example.talvex.desktop")
# Validates every description in the tree and that each names an installed entry.
talvex_validator_test(appstream_metainfo_valid appstreamcli appstream
  "validate-tree|--no-net|--strict|${talvex_install_prefix}")

# The command line: "--help", and "--" before file names that look like the
# toolkit's options; runs the built program.
talvex_qt_test(test_command_line)
target_compile_definitions(test_command_line PRIVATE TALVEX_PROGRAM="$<TARGET_FILE:talvex>")
add_dependencies(test_command_line talvex)

# The Debian package made from this build: its fields, its files under /usr
# and lintian's verdict. A sanitized build makes no package to ship, so
# lintian only looks at the others.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  set(talvex_lintian OFF)
else()
  set(talvex_lintian ON)
endif()
add_test(NAME debian_package
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DVERSION=${PROJECT_VERSION} -DLINTIAN=${talvex_lintian}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/check_package.cmake)
set_tests_properties(debian_package PROPERTIES
  SKIP_REGULAR_EXPRESSION "Skipped: "
  TIMEOUT 600)
