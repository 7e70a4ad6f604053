# Run at build time: creates the delivered database with kxdb when there is none.
# An existing database file is never replaced. Variables: KXDB (the tool), DB (the file).
if(EXISTS "${DB}")
  return()
endif()
execute_process(COMMAND "${KXDB}" create "${DB}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "kxdb could not create ${DB}")
endif()
