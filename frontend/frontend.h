// The converter front end: text files, bounded strings, the console dialogue.
#pragma once

#include "frontend/arguments.h"
#include "frontend/bounded_string.h"
#include "frontend/front_end.h"
#include "frontend/line_editor.h"
#include "frontend/program.h"
#include "frontend/runtime_error.h"
#include "frontend/screen.h"
#include "frontend/text_input.h"
#include "frontend/text_buffer.h"
#include "frontend/text_output.h"
