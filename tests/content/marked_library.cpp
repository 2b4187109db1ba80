// A shared library that carries the reader mark: an ELF file of the right
// type and machine that nothing can start.
#include "content/readermark.h"

[[gnu::used, gnu::section(HAFEZ_READER_MARK_SECTION)]] const char readerMark[] = HAFEZ_READER_MARK;
