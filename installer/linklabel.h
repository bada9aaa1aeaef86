#pragma once
// The installer's links are the link label both programs share.
#include "common/dialogs/tlinklabel.h"
