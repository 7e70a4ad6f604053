# Run at build time: creates the delivered database with kxdb when there is none.
# An existing database file is never replaced. Variables: KXDB (the tool), DB (the file).
if(EXISTS "${DB}")
  return()
endif()
# The engine's lock files go beside the build's database, not into the machine-wide folder, so a
# stalled engine elsewhere on the machine cannot stall the build.
get_filename_component(lockdir "${DB}" DIRECTORY)
set(ENV{FIREBIRD_LOCK} "${lockdir}/.fblock")
execute_process(COMMAND "${KXDB}" create "${DB}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "kxdb could not create ${DB}")
endif()
