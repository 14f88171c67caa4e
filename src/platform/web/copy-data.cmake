# Copies the game's data files (pictures, fonts, question sets) from FROM to
# TO, leaving out everything else, and touches STAMP.
file(REMOVE_RECURSE ${TO})
file(MAKE_DIRECTORY ${TO})
file(GLOB data ${FROM}/*.dat ${FROM}/*.esi ${FROM}/*.kvq)
file(COPY ${data} DESTINATION ${TO})
file(TOUCH ${STAMP})
