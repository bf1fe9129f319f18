#pragma once
#include <string>

namespace varnock {

// The viewer's data folder inside the documents folder (which ends in a backslash).
std::string markDataFolder(const std::string& documentsFolder);

// The text after the last "."; a name without a point is its own extension.
std::string extensionOf(const std::string& name);

// Mark files have the extension "gcrx", compared case-sensitively.
bool isMarkFile(const std::string& name);

// The name part of a full path: the text after the last path separator.
std::string fileNameOfPath(const std::string& path);

enum class MarkOutcome { Copied, NotMarkFile, CopyFailed };

// What one export (data folder -> desktop) does with a listed name.
struct MarkExportPlan {
  bool copy;           // false when the name is not a mark file
  std::string source;  // data folder \ name: also shown in the first hidden box
  std::string target;  // desktop \ name: also shown in the second hidden box
};
MarkExportPlan planMarkExport(const std::string& dataFolder, const std::string& desktopFolder,
                              const std::string& name);

// What one drop does: the dropped text is one path, or several each followed by CR LF.
struct MarkImportPlan {
  bool copy;
  std::string source;     // the dropped text
  std::string target;     // data folder \ name
  std::string name;       // shown in the log
  std::string extension;  // shown in the second hidden box
};
MarkImportPlan planMarkImport(const std::string& dataFolder, const std::string& dropped);

// Text appended to the log after an export or an import: an empty line, the name, the outcome.
std::string markExportLogText(const std::string& name, MarkOutcome outcome);
std::string markImportLogText(const std::string& name, MarkOutcome outcome);

// The log's first line.
inline constexpr const char* kMarkLogStart = "初始化成功！";

}  // namespace varnock
