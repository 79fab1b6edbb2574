// Beside the contract, the panel's own headers are as closed as the frame's.
#include "library_panel/library_contract.h"
#include "library_panel/library_panel.h"
