// A few named page elements for the second pass's "H_" keys.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/text/language_texts.h"
#include "platform/kit/text.h"

namespace yx::ui::text::testing {

class FakeElements : public ElementNames {
  public:
    explicit FakeElements(std::vector<std::pair<int, std::string>> named) {
        for (auto& [n, name] : named) names_[n] = std::move(name);
    }
    // Searches every element it holds, in number order (the reader limits the range).
    std::optional<int> elementNamed(std::string_view name) const override {
        for (const auto& [n, own] : names_)
            if (kit::equalText(own, name)) return n;
        return std::nullopt;
    }
    void setHelpText(int element, std::string_view text) override { help_[element] = std::string(text); }
    std::string help(int element) const {
        auto it = help_.find(element);
        return it == help_.end() ? std::string() : it->second;
    }

  private:
    std::map<int, std::string> names_;
    std::map<int, std::string> help_;
};

}  // namespace yx::ui::text::testing
