# bookpack build / list / extract / bind on a small book of our own.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

function(expect_line listing line)
  string(FIND "${listing}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing line '${line}' in:\n${listing}")
  endif()
endfunction()

run(${BOOKPACK} build ${BOOK} -o ${WORK}/small.pkg)
run(${BOOKPACK} list ${WORK}/small.pkg)
set(pkglist "${out}")
file(SIZE ${BOOK}/contents.txt contents_size)
file(SIZE ${BOOK}/image1.jpg image1_size)
expect_line("${pkglist}" "RTF\tTRIAL1\t1025\t")
expect_line("${pkglist}" "RTF\tTRIAL3\t1025\t")
expect_line("${pkglist}" "TXT\tTEXT1\t1025\t${contents_size}\n")
expect_line("${pkglist}" "JPG\tIMAGE1\t1025\t${image1_size}\n")
expect_line("${pkglist}" "JPG\tIMAGE2@2X\t1025\t")
expect_line("${pkglist}" "JPG\tIMAGE5\t1025\t")
expect_line("${pkglist}" "HTM\tFIRST1\t1025\t")

# Lookup ignores case; the stored bytes come back exactly.
run(${BOOKPACK} extract ${WORK}/small.pkg txt text1)
file(READ ${BOOK}/contents.txt expected)
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "extract gave other bytes than contents.txt")
endif()
execute_process(COMMAND ${BOOKPACK} extract ${WORK}/small.pkg rtf trial2 OUTPUT_FILE ${WORK}/trial2.z)
file(READ ${WORK}/trial2.z head LIMIT 2 HEX)
if(NOT head STREQUAL "78da")
  message(FATAL_ERROR "chapter is not a zlib stream at maximum compression: ${head}")
endif()

# Bind the book into the reader; rebinding replaces it rather than stacking.
run(${BOOKPACK} bind ${READER} ${WORK}/small.pkg -o ${WORK}/smallreader)
run(${BOOKPACK} bind ${WORK}/smallreader ${WORK}/small.pkg -o ${WORK}/smallreader2)
file(SIZE ${WORK}/smallreader size1)
file(SIZE ${WORK}/smallreader2 size2)
if(NOT size1 EQUAL size2)
  message(FATAL_ERROR "rebinding changed the program size: ${size1} vs ${size2}")
endif()
run(${BOOKPACK} list ${WORK}/smallreader)
if(NOT out STREQUAL pkglist)
  message(FATAL_ERROR "the bound program lists another book:\n${out}")
endif()

# Refusals: exit 1, the reason on stderr, and no output file.
function(refused what expect)
  file(REMOVE ${WORK}/never)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 1 OR NOT err MATCHES "${expect}" OR EXISTS ${WORK}/never)
    message(FATAL_ERROR "${what}: rc=${rc}, stderr '${err}', expected '${expect}'")
  endif()
  if(err MATCHES "inside this program")
    message(FATAL_ERROR "${what}: the message blames this program: ${err}")
  endif()
endfunction()

# A damaged package names the package file, not a program.
file(WRITE ${WORK}/junk.pkg "HFZBOOK1\xff\xff\xff\x7f")
refused("list of a damaged package" "The package .*junk.pkg is damaged: bad entry count"
  ${BOOKPACK} list ${WORK}/junk.pkg)
refused("bind of a damaged package" "The package .*junk.pkg is damaged"
  ${BOOKPACK} bind ${READER} ${WORK}/junk.pkg -o ${WORK}/never)

# Only a reader program takes a book, since the result is marked executable
# (which files count as one: readerprogram_test.cpp).
file(WRITE ${WORK}/notes.txt "#!/bin/sh\necho not a reader\n")
foreach(reader IN ITEMS ${WORK}/notes.txt /dev/null ${BOOKPACK})
  refused("bind to ${reader}" "cannot bind a book to .*: it is not a"
    ${BOOKPACK} bind ${reader} ${WORK}/small.pkg -o ${WORK}/never)
endforeach()

# Two resources whose names differ only in case are refused.
file(COPY ${BOOK}/ DESTINATION ${WORK}/twice)
file(COPY_FILE ${BOOK}/image1.jpg ${WORK}/twice/IMAGE1.JPG)
refused("two pictures image1" "two resources of type JPG are named IMAGE1"
  ${BOOKPACK} build ${WORK}/twice -o ${WORK}/never)
