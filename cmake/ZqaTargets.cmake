# Helpers shared by every folder's CMakeLists.txt.

set(ZQA_TEST_COMMON_DIR ${CMAKE_SOURCE_DIR}/tests/common)
set(ZQA_XVFB_WRAPPER ${CMAKE_SOURCE_DIR}/tests/common/xvfb-test.sh)

# zqa_add_test_binary(<folder>
#     SOURCES <test sources...>
#     CLASSES <test class names...>
#     LIBS <libraries...>
#     [GUI]                 run under its own Xvfb (QApplication); otherwise QCoreApplication
#     [TIMEOUT <seconds>])
#
# One executable per test folder: every test class in it registers itself with
# ZQA_TEST_CLASS(Name) and is run as its own CTest test "<folder>.<Name>".
function(zqa_add_test_binary folder)
  cmake_parse_arguments(ARG "GUI" "TIMEOUT" "SOURCES;CLASSES;LIBS" ${ARGN})
  set(target test_${folder})
  add_executable(${target} ${ARG_SOURCES} ${ZQA_TEST_COMMON_DIR}/zqa_test_main.cpp)
  set_target_properties(${target} PROPERTIES AUTOMOC ON
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${target} PRIVATE ${ZQA_TEST_COMMON_DIR} ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} Qt5::Test Qt5::Core)
  if(ARG_GUI)
    target_compile_definitions(${target} PRIVATE ZQA_TEST_GUI=1)
    target_link_libraries(${target} PRIVATE Qt5::Widgets)
  endif()
  target_compile_definitions(${target} PRIVATE
    ZQA_BUILD_DIR="${CMAKE_BINARY_DIR}" ZQA_APP_DIR="${ZQA_APP_DIR}"
    ZQA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # The fault-injection library (tests/common/faultinject), for tests that preload it into the
  # program they start.
  if(TARGET zqa_faultinject OR EXISTS ${ZQA_TEST_COMMON_DIR}/faultinject/CMakeLists.txt)
    target_compile_definitions(${target} PRIVATE
      ZQA_FAULTINJECT_LIBRARY="$<TARGET_FILE:zqa_faultinject>")
    add_dependencies(${target} zqa_faultinject)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  foreach(cls ${ARG_CLASSES})
    if(ARG_GUI)
      add_test(NAME ${folder}.${cls}
               COMMAND ${ZQA_XVFB_WRAPPER} $<TARGET_FILE:${target}> ${cls})
    else()
      add_test(NAME ${folder}.${cls} COMMAND $<TARGET_FILE:${target}> ${cls})
    endif()
    set_tests_properties(${folder}.${cls} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
      ENVIRONMENT "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu;QT_LOGGING_RULES=qt.webenginecontext.debug=false")
  endforeach()
endfunction()
