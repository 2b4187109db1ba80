# Makes the large test book and packs it: cmake -DTESTBOOK=... -DBOOKPACK=...
# -DOUT=DIR -DPACKAGE=FILE -P largebook.cmake
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${TESTBOOK} ${OUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "testbook failed: ${result}")
endif()
execute_process(COMMAND ${BOOKPACK} build ${OUT} -o ${PACKAGE} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "bookpack failed: ${result}")
endif()
