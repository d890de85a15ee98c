# Lays out the release tree and packs it; run by the zqa_release target (CMakeLists.txt here),
# which passes the built programs and the release settings:
#   OUTPUT_DIR/zqa300-<version>/                     the application directory plus install.sh
#   OUTPUT_DIR/zqa300-<version>-linux-<arch>.tar.gz  and its .sha256
# The version is the client version of resources/profiles/conf.xml. The page and the
# configuration come from the source tree, never from a build folder's app/, where a developer's
# runs change documents and settings.
cmake_minimum_required(VERSION 3.16)

foreach(required SOURCE_DIR OUTPUT_DIR VELK CRASH_REPORTER UPDATER DEVICE_LIBRARY UDEV_RULE TAR ARCH
                 VIEW_BUNDLE)
  if(NOT ${required})
    message(FATAL_ERROR "assemble.cmake: ${required} is not set")
  endif()
endforeach()
if(NOT RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert draws the menu icons (Debian: librsvg2-bin; script/bootstrap installs it)")
endif()

set(icon_sizes 16 22 24 32 48 64 128 256)
# The page package's files, as view/CMakeLists.txt copies them into the build's app/.
set(view_patterns *.html *.js *.css *.xml *.png)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN}: ${error}")
  endif()
endfunction()

function(ship_file from to)
  get_filename_component(folder ${to} DIRECTORY)
  get_filename_component(name ${from} NAME)
  file(COPY ${from} DESTINATION ${folder})
  get_filename_component(target_name ${to} NAME)
  if(NOT name STREQUAL target_name)
    file(RENAME ${folder}/${name} ${to})
  endif()
endfunction()

function(ship_program from to strip)
  ship_file(${from} ${to})
  if(strip AND STRIP)
    run(${STRIP} --strip-unneeded ${to})
  endif()
endfunction()

function(read_client_version conf out)
  if(NOT conf MATCHES "<client [^>]*version=\"([^\"]+)\"")
    message(FATAL_ERROR "resources/profiles/conf.xml: the client element has no version")
  endif()
  set(version ${CMAKE_MATCH_1})
  if(NOT version MATCHES "^[0-9]+(\\.[0-9]+)*$")
    message(FATAL_ERROR "resources/profiles/conf.xml: version '${version}' is not dot-separated "
                        "numbers; the program would refuse every update against it")
  endif()
  set(${out} ${version} PARENT_SCOPE)
endfunction()

# The released configuration: the development update server setting goes, so the program asks
# the maker's update service.
function(ship_configuration conf tree)
  string(REGEX REPLACE " updateUrl=\"[^\"]*\"" "" released "${conf}")
  if(released MATCHES "127\\.0\\.0\\.1|localhost")
    message(FATAL_ERROR "resources/profiles/conf.xml points at a loopback address")
  endif()
  file(WRITE ${tree}/Resources/profiles/conf.xml "${released}")
endfunction()

# The record of shipped versions, which every update is checked against from the first start.
function(ship_version_record tree)
  set(record ${SOURCE_DIR}/resources/profiles/installed_versions.ini)
  file(READ ${record} text)
  if(NOT text MATCHES "\\[html\\]\nversion=([0-9]+(\\.[0-9]+)*)\n")
    message(FATAL_ERROR "resources/profiles/installed_versions.ini: no page version of "
                        "dot-separated numbers")
  endif()
  ship_file(${record} ${tree}/Resources/profiles/installed_versions.ini)
endfunction()

# The update key given for the release, checked before anything is laid out; empty if none.
function(read_update_key out)
  set(${out} "" PARENT_SCOPE)
  if(NOT UPDATE_KEY)
    if(NOT NO_UPDATES)
      message(FATAL_ERROR "No update key given (script/release --update-key PUBLIC.pem). A program "
                          "without one could never verify an update; pack it with --no-updates "
                          "if it is never to check for updates.")
    endif()
    return()
  endif()
  if(NO_UPDATES)
    message(FATAL_ERROR "Both an update key and --no-updates were given; choose one.")
  endif()
  file(READ ${UPDATE_KEY} key)
  if(key MATCHES "PRIVATE KEY")
    message(FATAL_ERROR "${UPDATE_KEY} holds a private key; a release ships only the public half")
  endif()
  if(NOT key MATCHES "^-----BEGIN PUBLIC KEY-----")
    message(FATAL_ERROR "${UPDATE_KEY} is not a PEM public key")
  endif()
  set(${out} "${key}" PARENT_SCOPE)
endfunction()

function(ship_view tree)
  set(globs)
  foreach(pattern ${view_patterns})
    list(APPEND globs ${SOURCE_DIR}/view/${pattern})
  endforeach()
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}/view ${globs})
  foreach(file ${files})
    ship_file(${SOURCE_DIR}/view/${file} ${tree}/view/${file})
  endforeach()
  # The script the page loads, which the build bundles from the modules, and the texts of the
  # languages it reads when chosen (built beside it in lang/).
  ship_file(${VIEW_BUNDLE} ${tree}/view/js/app.js)
  get_filename_component(bundle_dir ${VIEW_BUNDLE} DIRECTORY)
  file(GLOB languages ${bundle_dir}/lang/*.js)
  if(NOT languages)
    message(FATAL_ERROR "The page's language scripts are missing from ${bundle_dir}/lang: build zqa_view")
  endif()
  foreach(language ${languages})
    get_filename_component(name ${language} NAME)
    ship_file(${language} ${tree}/view/js/lang/${name})
  endforeach()
endfunction()

function(ship_icons tree)
  set(icons ${tree}/setup/icons/hicolor)
  foreach(size ${icon_sizes})
    file(MAKE_DIRECTORY ${icons}/${size}x${size}/apps)
    run(${RSVG_CONVERT} -w ${size} -h ${size} -o ${icons}/${size}x${size}/apps/zqa300.png
        ${SOURCE_DIR}/packaging/zqa300.svg)
  endforeach()
  ship_file(${SOURCE_DIR}/packaging/zqa300.svg ${icons}/scalable/apps/zqa300.svg)
endfunction()

# The Debian packages that hold the libraries the programs link directly, for install.sh's
# hint when some are missing. Left out where dpkg is not there.
function(list_debian_packages tree programs)
  find_program(readelf readelf)
  find_program(dpkg_query dpkg-query)
  if(NOT readelf OR NOT dpkg_query)
    return()
  endif()
  set(patterns)
  foreach(program ${programs})
    execute_process(COMMAND ${readelf} -d ${program} OUTPUT_VARIABLE dynamic)
    execute_process(COMMAND ldd ${program} OUTPUT_VARIABLE resolved)
    string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" entries "${dynamic}")
    set(needed)
    foreach(entry ${entries})
      string(REGEX REPLACE "Shared library: \\[(.*)\\]" "\\1" soname "${entry}")
      list(APPEND needed ${soname})
    endforeach()
    # "<tab>libX.so.1 => /usr/lib/<multiarch folder>/libX.so.1 (0x...)"
    string(REPLACE "\n" ";" lines "${resolved}")
    foreach(line ${lines})
      if(line MATCHES "^[ \t]*([^ ]+) => [^ ]*/([^/ ]+)/[^/ ]+ ")
        list(FIND needed ${CMAKE_MATCH_1} index)
        if(index GREATER -1)
          list(APPEND patterns "*/${CMAKE_MATCH_2}/${CMAKE_MATCH_1}")
        endif()
      endif()
    endforeach()
  endforeach()
  # Loaded at run time rather than linked: libcurl, at the first download.
  list(APPEND patterns "*/libcurl.so.4")
  list(REMOVE_DUPLICATES patterns)
  execute_process(COMMAND ${dpkg_query} -S ${patterns} OUTPUT_VARIABLE owners ERROR_QUIET)
  string(REGEX MATCHALL "(^|\n)[^:,\n]+" packages "${owners}")
  string(REPLACE "\n" "" packages "${packages}")
  list(REMOVE_DUPLICATES packages)
  list(SORT packages)
  string(REPLACE ";" "\n" text "${packages}")
  file(WRITE ${tree}/setup/debian-packages.txt "${text}\n")
endfunction()

function(write_file_list tree)
  file(GLOB_RECURSE files RELATIVE ${tree} ${tree}/*)
  list(APPEND files setup/files.txt)
  list(REMOVE_DUPLICATES files)
  list(SORT files)
  string(REPLACE ";" "\n" text "${files}")
  file(WRITE ${tree}/setup/files.txt "${text}\n")
endfunction()

file(READ ${SOURCE_DIR}/resources/profiles/conf.xml conf)
read_client_version("${conf}" version)
read_update_key(update_key)
# The simulated keyboard is for demonstrations only: it ships when asked for, and then the
# archive's name says so.
if(SIMULATED_DEVICE_LIBRARY AND NOT DEMO)
  message(FATAL_ERROR "The device library is the simulated keyboard. Give the maker's library "
                      "(script/release --device-library FILE), or --demo for a demonstration "
                      "archive.")
endif()
set(name zqa300-${version})
set(tree ${OUTPUT_DIR}/${name})
set(archive_name ${name}-linux-${ARCH}.tar.gz)
if(DEMO)
  set(archive_name ${name}-demo-linux-${ARCH}.tar.gz)
endif()
set(archive ${OUTPUT_DIR}/${archive_name})
file(REMOVE_RECURSE ${tree})
file(REMOVE ${archive} ${archive}.sha256)
file(MAKE_DIRECTORY ${tree}/setup)

ship_program(${VELK} ${tree}/velk TRUE)
ship_program(${CRASH_REPORTER} ${tree}/CrashReporter TRUE)
ship_program(${UPDATER} ${tree}/Updater TRUE)
# A device library from the maker is shipped as it was given.
ship_program(${DEVICE_LIBRARY} ${tree}/libdc.so ${STRIP_DEVICE_LIBRARY})
ship_view(${tree})
ship_configuration("${conf}" ${tree})
ship_version_record(${tree})
if(update_key)
  file(WRITE ${tree}/Resources/profiles/update_key.pem "${update_key}")
endif()
ship_icons(${tree})
ship_file(${UDEV_RULE} ${tree}/setup/70-zqa300.rules)
ship_file(${SOURCE_DIR}/packaging/install.sh ${tree}/install.sh)
ship_file(${SOURCE_DIR}/packaging/README.txt ${tree}/README.txt)
list_debian_packages(${tree} "${tree}/velk;${tree}/CrashReporter;${tree}/Updater;${tree}/libdc.so")
write_file_list(${tree})

run(${TAR} --sort=name --owner=0 --group=0 --numeric-owner -czf ${archive} ${name}
    WORKING_DIRECTORY ${OUTPUT_DIR})
file(SHA256 ${archive} checksum)
file(WRITE ${archive}.sha256 "${checksum}  ${archive_name}\n")
file(WRITE ${OUTPUT_DIR}/last-archive.txt "${archive}\n")
file(SIZE ${archive} archive_size)
message(STATUS "Release archive: ${archive} (${archive_size} bytes)")
