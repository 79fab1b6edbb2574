#pragma once

// The text dialog lives in text_form.h.
#include "editor/text_form.h"
