#pragma once

#include "platform/ui/form.h"
#include "text/text.h"

namespace varnock::forms {

// The atlas downloader: a search box, the results list on the first tab, the progress of the
// download on the second.
const ui::Form& atlasDownloaderForm();

// The notice on the download tab, with the contact address twice.
Text atlasNoticeText();

// Columns of the results list.
enum AtlasColumn { kAtlasNumber = 0, kAtlasName = 1, kAtlasSize = 2, kAtlasDate = 3, kAtlasLink = 4 };

}  // namespace varnock::forms
