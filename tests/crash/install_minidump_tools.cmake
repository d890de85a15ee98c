# Installs the minidump reader (minidump_stackwalk, dump_syms) from the npm package "minidump"
# into DEST for the crash tests. Run with: cmake -DDEST=<folder> -P install_minidump_tools.cmake
# The package's own install script is skipped (it would build from source); its prebuilt
# binaries for linux-x64 are what the tests use.
set(version 0.26.0)
set(bin ${DEST}/node_modules/minidump/bin/linux-x64)
set(package_json ${DEST}/node_modules/minidump/package.json)

if(EXISTS ${bin}/minidump_stackwalk AND EXISTS ${bin}/dump_syms AND EXISTS ${package_json})
  file(READ ${package_json} installed)
  if(installed MATCHES "\"version\": *\"${version}\"")
    message(STATUS "minidump@${version} is installed in ${DEST}")
    return()
  endif()
endif()

find_program(NPM npm)
if(NOT NPM)
  message(FATAL_ERROR "Cannot install minidump@${version} for the crash tests: npm is not installed "
                      "(script/bootstrap installs it).")
endif()

# A package.json of its own keeps npm from installing into a node_modules further up.
file(MAKE_DIRECTORY ${DEST})
file(WRITE ${DEST}/package.json "{ \"name\": \"crash-test-tools\", \"private\": true }\n")
execute_process(
  COMMAND ${NPM} install --ignore-scripts --no-audit --no-fund minidump@${version}
  WORKING_DIRECTORY ${DEST}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors
  TIMEOUT 240)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Cannot install minidump@${version} for the crash tests: "
                      "'npm install --ignore-scripts minidump@${version}' failed (${result}):\n${output}${errors}")
endif()
foreach(tool minidump_stackwalk dump_syms)
  if(NOT EXISTS ${bin}/${tool})
    message(FATAL_ERROR "minidump@${version} is installed but ${bin}/${tool} is missing.")
  endif()
endforeach()
message(STATUS "minidump@${version} installed in ${DEST}")
