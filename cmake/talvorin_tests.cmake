# talvorin_add_gtest(<name> [UI] SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable; its cases are discovered into CTest when the tests run.
# UI tests get a QGuiApplication (on the offscreen platform), the others a QCoreApplication.
set(TALVORIN_TEST_ENV
  "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:halt_on_error=1"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "QT_QPA_PLATFORM=offscreen"
  "QT_QUICK_CONTROLS_STYLE=Material"
  "TZ=Europe/Paris"
  "LC_ALL=C.UTF-8")

find_program(TALVORIN_ENV_PROGRAM env REQUIRED)

function(talvorin_add_gtest name)
  cmake_parse_arguments(arg "UI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  talvorin_target(${name})
  if(arg_UI)
    target_link_libraries(${name} PRIVATE ${arg_LIBS} talvorin_ui_test_support)
  else()
    target_link_libraries(${name} PRIVATE ${arg_LIBS} talvorin_test_support)
  endif()
  # The test mains open the device module from the build's "data" folder.
  add_dependencies(${name} talvorin_devices)
  # The environment goes in front of the command through env: gtest_discover_tests of CMake
  # 3.25 splits a list-valued ENVIRONMENT property into separate properties, so that only its
  # first variable would reach the test.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${TALVORIN_ENV_PROGRAM};${TALVORIN_TEST_ENV}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()
