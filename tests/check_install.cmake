# Installs the build into a fresh prefix and checks the tree a desktop
# needs: the program, its menu entry, its icons, its description and its
# manual page.
# cmake -DBUILD_DIR=build -DPREFIX=dir [-DINSTALL=ON] [-DVERSION=x.y.z] -P check_install.cmake
# With INSTALL it only installs (for the validators); without it, it only checks.

cmake_minimum_required(VERSION 3.22)

set(app org.example.talvex)
set(failures "")
macro(fail text)
  list(APPEND failures "${text}")
endmacro()

# A number as 8 lower-case hex digits, as file(READ HEX) shows 32 bits.
function(hex32 value out)
  math(EXPR hex "${value}" OUTPUT_FORMAT HEXADECIMAL)
  string(REPLACE "0x" "00000000" hex "${hex}")
  string(LENGTH "${hex}" length)
  math(EXPR start "${length} - 8")
  string(SUBSTRING "${hex}" ${start} 8 hex)
  string(TOLOWER "${hex}" hex)
  set(${out} ${hex} PARENT_SCOPE)
endfunction()

if(INSTALL)
  file(REMOVE_RECURSE ${PREFIX})
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (exit status ${result})")
  endif()
  return()
endif()

# The installed program runs and knows its version.
execute_process(COMMAND ${PREFIX}/bin/talvex --version
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_QUIET)
if(NOT result EQUAL 0 OR NOT output STREQUAL "Talvex ${VERSION}\n")
  fail("bin/talvex --version gave \"${output}\" (exit status ${result})")
endif()

# The menu entry starts that program with the chosen file, offers it for
# plain text and names the icon installed below.
set(entry ${PREFIX}/share/applications/${app}.desktop)
if(NOT EXISTS ${entry})
  fail("missing share/applications/${app}.desktop")
else()
  file(STRINGS ${entry} lines)
  foreach(line "Name=Talvex" "Exec=talvex %f" "Icon=talvex" "MimeType=text/plain;")
    if(NOT line IN_LIST lines)
      fail("${app}.desktop lacks the line ${line}")
    endif()
  endforeach()
endif()

# One PNG of each size: the signature, then width and height in the header.
foreach(size 16 32 48)
  set(icon share/icons/hicolor/${size}x${size}/apps/talvex.png)
  if(NOT EXISTS ${PREFIX}/${icon})
    fail("missing ${icon}")
    continue()
  endif()
  file(READ ${PREFIX}/${icon} header LIMIT 24 HEX)
  hex32(${size} side)
  if(NOT header STREQUAL "89504e470d0a1a0a0000000d49484452${side}${side}")
    fail("${icon} is not a ${size}x${size} PNG")
  endif()
endforeach()

# The description names this release.
set(metainfo ${PREFIX}/share/metainfo/${app}.metainfo.xml)
if(NOT EXISTS ${metainfo})
  fail("missing share/metainfo/${app}.metainfo.xml")
else()
  file(READ ${metainfo} text)
  string(FIND "${text}" "<release version=\"${VERSION}\"" at)
  if(at EQUAL -1)
    fail("${app}.metainfo.xml does not name release ${VERSION}")
  endif()
endif()

# The manual page, compressed, of this release.
set(page ${PREFIX}/share/man/man1/talvex.1.gz)
if(NOT EXISTS ${page})
  fail("missing share/man/man1/talvex.1.gz")
else()
  execute_process(COMMAND gzip -dc ${page} OUTPUT_VARIABLE text RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT text MATCHES "\n\\.TH TALVEX 1 [^\n]*\"Talvex ${VERSION}\"")
    fail("share/man/man1/talvex.1.gz is not the manual page of release ${VERSION}")
  endif()
endif()

if(failures)
  list(JOIN failures "\n  " report)
  message(FATAL_ERROR "The installed tree in ${PREFIX} is incomplete:\n  ${report}")
endif()
message("The installed tree in ${PREFIX} is complete")
