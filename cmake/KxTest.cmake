# kx_add_test(NAME name SOURCES ... LIBS ... LABEL unit|db|gui [TIMEOUT s] [WIDGETS])
# WIDGETS (implied by LABEL gui) runs the tests under a QApplication, otherwise a
# QCoreApplication; a test file may also bring its own main().
# Registers one GoogleTest executable with CTest. Every test runs headless
# (QT_QPA_PLATFORM=offscreen) with its own timeout and a label to select it by.
find_package(GTest REQUIRED)
include(GoogleTest)

# Each test program keeps the embedded database engine's lock files in a folder of its own
# (FIREBIRD_LOCK, created by the engine under this one). The engine's shared memory for the whole
# machine otherwise lives in one folder; a test that kills a process on purpose while it holds one
# of those locks would then stall every other test (and tool) running beside it.
set(KX_TEST_LOCK_ROOT ${CMAKE_BINARY_DIR}/fblock)
file(MAKE_DIRECTORY ${KX_TEST_LOCK_ROOT})

function(kx_add_test)
  cmake_parse_arguments(T "WIDGETS" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  if(T_WIDGETS OR T_LABEL STREQUAL "gui")
    set(T_MAIN kxtestmain_gui)
  else()
    set(T_MAIN kxtestmain)
  endif()
  target_link_libraries(${T_NAME} PRIVATE kx_options kxtestsupport ${T_LIBS} ${T_MAIN}
                        GTest::gtest GTest::gmock)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_brief=1)
  set_tests_properties(${T_NAME} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    LABELS ${T_LABEL}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KX_SOURCE_DIR=${CMAKE_SOURCE_DIR};KX_BIN_DIR=${KX_BIN_DIR};FIREBIRD_LOCK=${KX_TEST_LOCK_ROOT}/${T_NAME}")
  if(KX_SANITIZER_ENV)
    set_property(TEST ${T_NAME} APPEND PROPERTY ENVIRONMENT ${KX_SANITIZER_ENV})
  endif()
endfunction()
