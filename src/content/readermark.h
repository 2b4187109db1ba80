#pragma once
// The mark by which `bookpack bind` tells a reader program from any other
// file: an ELF section of this name holding this text, which names the
// package format the reader reads. The shell's application object carries it
// (application.cpp), so every program built on the shell has it and nothing
// else does. The section is allocated, so stripping a program keeps it.
#define HAFEZ_READER_MARK_SECTION "hafez_reader"
#define HAFEZ_READER_MARK "hafez reader of HFZBOOK1 packages"
