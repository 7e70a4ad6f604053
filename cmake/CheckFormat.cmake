# Fails when a C++ source of the project is not laid out as .clang-format says.
# Run as: cmake -DCLANG_FORMAT=... -DSOURCE_DIR=... -P CheckFormat.cmake
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/app/*.cpp ${SOURCE_DIR}/app/*.h
     ${SOURCE_DIR}/data/*.cpp ${SOURCE_DIR}/data/*.h
     ${SOURCE_DIR}/shell/*.cpp ${SOURCE_DIR}/shell/*.h
     ${SOURCE_DIR}/masters/*.cpp ${SOURCE_DIR}/masters/*.h
     ${SOURCE_DIR}/documents/*.cpp ${SOURCE_DIR}/documents/*.h
     ${SOURCE_DIR}/production/*.cpp ${SOURCE_DIR}/production/*.h
     ${SOURCE_DIR}/reports/*.cpp ${SOURCE_DIR}/reports/*.h
     ${SOURCE_DIR}/maintenance/*.cpp ${SOURCE_DIR}/maintenance/*.h
     ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.h
     ${SOURCE_DIR}/bench/*.cpp ${SOURCE_DIR}/bench/*.h
     ${SOURCE_DIR}/resources/*.cpp)
set(bad "")
foreach(f IN LISTS sources)
  execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${f}
                  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    list(APPEND bad ${f})
  endif()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "Not formatted (run clang-format -i on them):\n  ${text}")
endif()
list(LENGTH sources n)
message(STATUS "${n} sources formatted")
