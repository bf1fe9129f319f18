// Message boxes with the program's numbered answers.
#pragma once

#include <string_view>

#include "platform/ui/handles.h"

namespace varnock::ui {

enum class MessageButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class MessageIcon { None, Error, Question, Warning, Information };

// Answers: 0 OK, 1 Cancel, 2 Abort, 3 Retry, 4 Ignore, 5 Yes, 6 No.
enum MessageAnswer : int {
  kAnswerOk = 0,
  kAnswerCancel = 1,
  kAnswerAbort = 2,
  kAnswerRetry = 3,
  kAnswerIgnore = 4,
  kAnswerYes = 5,
  kAnswerNo = 6,
};

inline constexpr std::string_view kDefaultMessageTitle = "信息：";

struct MessageOptions {
  std::string_view title = kDefaultMessageTitle;  // empty: the default title as well
  MessageButtons buttons = MessageButtons::Ok;
  MessageIcon icon = MessageIcon::None;
  WindowHandle owner = nullptr;  // none: modal for the whole program (task-modal)
  bool systemModal = false;
};

// Shows the box and waits for the answer; may be called from any thread.
int messageBox(std::string_view text, const MessageOptions& options = {});

}  // namespace varnock::ui
