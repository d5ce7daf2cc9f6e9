# Builds the Debian package from a build folder and checks it: its name,
# its control fields, that every file lies under /usr where a desktop looks
# for it, and (when installed) that lintian finds no error in it.
# cmake -DBUILD_DIR=build -DVERSION=x.y.z [-DLINTIAN=ON] -P check_package.cmake

cmake_minimum_required(VERSION 3.22)

set(failures "")
macro(fail text)
  list(APPEND failures "${text}")
endmacro()

set(output ${BUILD_DIR}/package-check)
file(REMOVE_RECURSE ${output})
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G DEB -B ${output}
  WORKING_DIRECTORY ${BUILD_DIR}
  RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack failed (exit status ${result}):\n${log}")
endif()

execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE)
set(deb ${output}/talvex_${VERSION}_${arch}.deb)
if(NOT EXISTS ${deb})
  file(GLOB made ${output}/*.deb)
  message(FATAL_ERROR "no talvex_${VERSION}_${arch}.deb; cpack made: ${made}")
endif()

# The control fields.
execute_process(COMMAND dpkg-deb --field ${deb} OUTPUT_VARIABLE control RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dpkg-deb cannot read ${deb}")
endif()
message("${control}")
foreach(field "Package: talvex" "Version: ${VERSION}" "Architecture: ${arch}" "Section: editors"
              "Priority: optional" "Recommends: hunspell-ru, hunspell-en-us"
              "Maintainer: The Talvex authors <talvex@example.org>"
              "Description: plain-text editor for writing Russian on a Latin keyboard\n ")
  string(FIND "${control}" "${field}" at)
  if(at EQUAL -1)
    fail("the control file lacks \"${field}\"")
  endif()
endforeach()
# Computed from the binary: the C library and the Qt libraries it links.
string(REGEX MATCH "\nDepends: [^\n]*" depends "\n${control}")
foreach(library libc6 libstdc\\+\\+6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6)
  if(NOT depends MATCHES "[ ,]${library} \\(>= [^)]+\\)")
    fail("Depends does not name ${library} with a version: ${depends}")
  endif()
endforeach()

# The files, all under /usr.
execute_process(COMMAND dpkg-deb --contents ${deb} OUTPUT_VARIABLE contents)
string(REGEX MATCHALL "\\./[^\n]*" paths "${contents}")
foreach(path ${paths})
  if(NOT path MATCHES "^\\./(usr/.*)?$")
    fail("${path} lies outside /usr")
  endif()
endforeach()
foreach(file usr/bin/talvex usr/share/man/man1/talvex.1.gz
             usr/share/applications/org.example.talvex.desktop
             usr/share/metainfo/org.example.talvex.metainfo.xml
             usr/share/icons/hicolor/16x16/apps/talvex.png usr/share/icons/hicolor/32x32/apps/talvex.png
             usr/share/icons/hicolor/48x48/apps/talvex.png
             usr/share/doc/talvex/copyright usr/share/doc/talvex/changelog.gz)
  string(FIND "${contents}" " ./${file}\n" at)
  if(at EQUAL -1)
    fail("the package lacks /${file}")
  endif()
endforeach()
if(NOT contents MATCHES "-rwxr-xr-x root/root [ 0-9]+ [-0-9]+ [:0-9]+ \\./usr/bin/talvex\n")
  fail("/usr/bin/talvex is not an executable owned by root")
endif()

if(LINTIAN)
  find_program(lintian lintian)
  if(NOT lintian)
    message("Skipped: lintian is not installed (package lintian)")
    return()
  endif()
  execute_process(COMMAND ${lintian} --fail-on error ${deb}
    RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report)
  message("lintian:\n${report}")
  if(NOT result EQUAL 0)
    fail("lintian reports errors (exit status ${result})")
  endif()
endif()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "The package ${deb} is not right:\n  ${text}")
endif()
message("The package ${deb} is complete")
