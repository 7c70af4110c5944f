// The converter front end: text files, bounded strings, the console dialogue.
#pragma once

#include "dialogue/arguments.h"
#include "strings/bounded_string.h"
#include "dialogue/front_end.h"
#include "dialogue/line_editor.h"
#include "dialogue/program.h"
#include "dialogue/runtime_error.h"
#include "dialogue/screen.h"
#include "text/text_input.h"
#include "strings/text_buffer.h"
#include "text/text_output.h"
