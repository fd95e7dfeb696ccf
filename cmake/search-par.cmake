# Writes a form's copy of the parameter file: cmake -DSOURCE=... -DCOPY=... -DFORM=console|learning
# -P search-par.cmake. The console form's copy ends where the learning form's own keys begin.
file(READ "${SOURCE}" text)
if(FORM STREQUAL console)
  string(FIND "${text}" "# Keys read by corvane-learn only" learning_keys)
  if(learning_keys GREATER_EQUAL 0)
    string(SUBSTRING "${text}" 0 ${learning_keys} text)
  endif()
endif()
file(WRITE "${COPY}" "${text}")
