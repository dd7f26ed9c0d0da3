// Media file information (what kind of file a name is, by its extension, and the ID3 version 1
// tag of an MP3 file) and the credits screen.
#ifndef ZENTAFLUX_APP_ZFINFO_H_
#define ZENTAFLUX_APP_ZFINFO_H_

#include <string>

// The credits screen; returns at once.
void ShowCredits();

// Asks for a file name and tells what the file is.
void DescribeFile();

// Tells what the named file is: nothing for an empty name, "Arquivo não existe." for a name
// that is not a file, else the line of its extension or, for MP3, its tag.
void DescribeNamedFile(const std::string& name);

// The extension of a file name, upper-cased: what follows the last "." of its last name, or
// that whole name when it has no ".".
std::string FileExtension(const std::string& name);

// The description line of an (upper-case) extension; "Formato de arquivo desconhecido." for
// one not in the table, empty for MP3 (whose tag is read instead).
std::string DescribeExtension(const std::string& extension);

// Tells the ID3 version 1 tag of an existing file.
void ReadMp3Tag(const std::string& name);

#endif  // ZENTAFLUX_APP_ZFINFO_H_
