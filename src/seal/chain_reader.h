#pragma once

// Reading back a chain of signed JSON lines, a run's seal or the audit log: every line's
// "prev" against the line before it, its signature against the key last named.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_text.h"

namespace quorvel {

class ChainReader {
  public:
    // `name`: the file's, in findings; `requiredKey`: every line must be signed by it.
    ChainReader(std::string name, const std::optional<std::string>& requiredKey,
                std::vector<std::string>& findings)
        : name_(std::move(name)), requiredKey_(requiredKey), findings_(findings) {}

    // Every line of `text`, each handed to `line` with its number and members once read
    // (nothing when it cannot be read as a line of the chain); what is wrong with each is a
    // finding.
    template <typename OnLine>
    void ReadAll(std::string_view text, OnLine&& line) {
        size_t number = 0;
        for (size_t start = 0; start < text.size(); ++number) {
            const size_t end = text.find('\n', start);
            if (end == std::string_view::npos) {
                findings_.push_back(At(number + 1) + " is cut short");
                return;
            }
            const std::optional<JsonObject> object = Read(text.substr(start, end + 1 - start));
            line(number + 1, object);
            start = end + 1;
        }
    }

    // The key of the lines last read (base64 of DER); the keys the chain named, in order.
    const std::string& Key() const { return key_; }
    const std::vector<std::string>& Keys() const { return keys_; }
    // "NAME: line N"
    std::string At(size_t number) const { return name_ + ": line " + std::to_string(number); }

  private:
    std::optional<JsonObject> Read(std::string_view line);

    const std::string name_;
    const std::optional<std::string>& requiredKey_;
    std::vector<std::string>& findings_;
    std::string prev_;
    size_t number_ = 0;
    std::string key_;
    std::vector<std::string> keys_;
};

}  // namespace quorvel
