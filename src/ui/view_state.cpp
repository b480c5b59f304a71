// Compiled on its own so that the meta-object code of ViewState is generated with the target.
#include "ui/view_state.h"
