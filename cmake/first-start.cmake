# Starts a learning-form program once in its own folder and quits it: cmake -DPROGRAM=... -P
# first-start.cmake. Where its folder holds no score file, the program writes one with its
# defaults; an existing one (perhaps learned) is left as it is.
get_filename_component(folder "${PROGRAM}" DIRECTORY)
if(NOT EXISTS "${folder}/score.par")
  execute_process(COMMAND "${PROGRAM}" xb
    WORKING_DIRECTORY "${folder}"
    INPUT_FILE "${CMAKE_CURRENT_LIST_DIR}/quit.txt"
    OUTPUT_QUIET
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT EXISTS "${folder}/score.par")
    message(FATAL_ERROR "${PROGRAM} wrote no score file in ${folder} (status ${status})")
  endif()
endif()
