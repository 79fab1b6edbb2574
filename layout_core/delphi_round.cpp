#include "layout_core/delphi_round.h"
