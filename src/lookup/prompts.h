// The two shared prompt boxes the searches open (the shell owns them and hands them in).
// Texts are record text (Windows-1252).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace orvo {

struct Prompts {
  // The titled prompt "edit2box": window title, group caption; true on OK with the key
  // (at most 29 characters).
  std::function<bool(std::string_view title, std::string_view label, std::string& key)> titled;
  // The prompt "editbox" with its caption and an empty entry; true on OK with the text.
  std::function<bool(std::string_view caption, std::string& text)> prompt;
};

}  // namespace orvo
