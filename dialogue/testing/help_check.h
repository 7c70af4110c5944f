// For the tests of every converter: its --help as an 80-column terminal
// shows it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue/usage.h"

namespace txt2 {

// Every line of the help fits 79 columns, and the summary after the usage
// line is broken at blanks only.
inline void expect_help_fits_eighty_columns(const ConverterIdentity& identity) {
  std::vector<std::string> lines;
  std::string text(usage_text(identity).view());
  for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    EXPECT_LE(lines.back().size(), 79u) << lines.back();
  }
  std::string summary;
  for (std::size_t i = 1; i < lines.size() && !lines[i].empty(); ++i) {
    summary += (summary.empty() ? "" : " ") + lines[i];
  }
  EXPECT_EQ(summary, "Zamienia plik tekstowy na " + std::string(identity.summary) + ".");
}

}  // namespace txt2
