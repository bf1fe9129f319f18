// Whole-file operations on GBK paths. On Windows a path is converted with code page 936 and
// handed to the wide-character functions; elsewhere the path bytes are used as given.
#pragma once

#include <string_view>

#include "text/text.h"

namespace varnock {

// Folder of the running executable, without a trailing separator.
[[nodiscard]] Text programFolder();

// Whole file, empty on failure.
[[nodiscard]] Bytes readFile(std::string_view path);
// Whole file into out; false (out untouched) when it cannot be read, which an empty file is not.
[[nodiscard]] bool tryReadFile(std::string_view path, Bytes& out);

// Creates or replaces the file with exactly these bytes. The bytes go to a temporary file in
// the same folder that then replaces the target, so a failed write leaves no partial file and
// an existing file keeps its old content; false on any failure.
// Text is written as its GBK bytes: writeFile(path, bytesOf(text)).
[[nodiscard]] bool writeFile(std::string_view path, const Bytes& bytes);

// True when a file (not a folder) exists at path.
[[nodiscard]] bool fileExists(std::string_view path);

// Copies, replacing an existing target; false on failure.
[[nodiscard]] bool copyFile(std::string_view from, std::string_view to);

// Gives a file another name in the same folder, replacing a file of that name; false (both left
// as they were) on failure.
[[nodiscard]] bool renameFile(std::string_view from, std::string_view to);

}  // namespace varnock
