cmake_policy(SET CMP0057 NEW)  # IN_LIST
# Brings TO up to date with the game's data files (pictures, fonts, question
# sets) in FROM, leaving out everything else, and touches STAMP when anything
# changed, so that the page's data package is made again only then.
file(MAKE_DIRECTORY ${TO})
file(GLOB wanted RELATIVE ${FROM} ${FROM}/*.dat ${FROM}/*.esi ${FROM}/*.kvq)
file(GLOB present RELATIVE ${TO} ${TO}/*)
set(changed FALSE)
foreach(name ${present})
  if(NOT name IN_LIST wanted)
    file(REMOVE ${TO}/${name})
    set(changed TRUE)
  endif()
endforeach()
foreach(name ${wanted})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${FROM}/${name} ${TO}/${name}
                  RESULT_VARIABLE different OUTPUT_QUIET ERROR_QUIET)
  if(different)
    file(COPY ${FROM}/${name} DESTINATION ${TO})
    set(changed TRUE)
  endif()
endforeach()
if(changed OR NOT EXISTS ${STAMP})
  file(TOUCH ${STAMP})
endif()
