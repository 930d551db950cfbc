// BASIC_TEXT: "-list", "-type" and "-dump" show files of an image as BBC
// BASIC's LIST, as text and as bytes; "-bas2txt" and "-txt2bas" turn archive
// files holding BASIC programs into text and back.
#pragma once

namespace vasket {

// -list IMAGE DFSNAME...
void list_programs(int argc, char* argv[], int options);
// -type IMAGE DFSNAME...
void type_texts(int argc, char* argv[], int options);
// -dump IMAGE DFSNAME...
void dump_files(int argc, char* argv[], int options);
// -bas2txt ARCHIVE...
void bas2txt(int argc, char* argv[], int options);
// -txt2bas TEXT...
void txt2bas(int argc, char* argv[], int options);

} // namespace vasket
