// A content file as the answer to a GET or HEAD: the whole file, or the parts a Range header
// asks for (see byte_ranges.h). The file is read on every request, so that the owner's edits
// show at once.
#pragma once

#include <string>
#include <string_view>

#include "service/http_answer.h"
#include "service/http_request.h"

namespace varnock::service {

// 404 "not found" when the file cannot be read.
void answerFile(const std::string& path, std::string_view contentType, const HttpRequest& request,
                HttpAnswer& answer);

}  // namespace varnock::service
