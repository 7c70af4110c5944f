// The batch file's --exact form, and which of its default lines show their text.
#pragma once

#include <string_view>

#include "lineconv/exact_form.h"

namespace txt2 {

// Whether the default form's line "echo TEXT" (TEXT at most 255 characters, as the
// default mode reads it, before the 255-character cut) shows TEXT as it is in both
// DOS's command interpreter and Windows cmd: the warning counts the lines where not.
bool bat_shows_exactly(std::string_view text);
extern const ExactForm bat_exact_form;

}  // namespace txt2
