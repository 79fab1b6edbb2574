#pragma once

// The effect editor lives in effect_editor_form.h.
#include "editor/effect_editor_form.h"
