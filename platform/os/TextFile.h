// Text files: append, whole-file write and read, delete, size, and the files of a folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform::os {

// How a UTF-8 text is stored in the file. The system's text files (traces, reports, data sets) are in
// Windows-1252, where a character outside the code page is stored as "?".
enum class TextEncoding { Cp1252, Utf8 };

// Every function answers an empty error_code on success and the system's error otherwise; a caller
// that does not care may ignore it. Nothing throws.

// Appends `text` as it is (the caller adds the line end), creating the file when it is missing.
std::error_code AppendTextFile(const std::string& path, std::string_view text,
                               TextEncoding encoding = TextEncoding::Cp1252);

// Creates or replaces the file with `text`. The text goes to a temporary file in the same folder that
// then replaces the old one, so a failure part-way leaves the previous content whole.
std::error_code WriteTextFile(const std::string& path, std::string_view text,
                              TextEncoding encoding = TextEncoding::Cp1252);

// The whole file as UTF-8 into `text` (left empty on failure).
std::error_code ReadTextFile(const std::string& path, std::string& text,
                             TextEncoding encoding = TextEncoding::Cp1252);

// The file's bytes unchanged.
std::error_code ReadFileBytes(const std::string& path, std::string& bytes);

// Deletes the file; a missing file is an error (no such file or directory), as it is for VB's Kill.
std::error_code DeleteFile(const std::string& path);

// The size of a regular file in bytes (0 on failure).
std::error_code FileSize(const std::string& path, std::uintmax_t& size);

bool FileExists(const std::string& path);

// The names of the regular files (links to them included) in `folder`, sorted by their bytes.
std::error_code ListFiles(const std::string& folder, std::vector<std::string>& names);

} // namespace platform::os
