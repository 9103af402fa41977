// SPDX-License-Identifier: GPL-3.0-or-later

#include "FloatRules.h"
#include "Runtime.h"

namespace fp {
// Each one throws its own subclass of EMathError, so a caller can catch all three as EMathError.
void RaiseInvalidOp() { throw EInvalidOp("Invalid floating point operation"); }
void RaiseZeroDivide() { throw EZeroDivide("Division by zero"); }
void RaiseOverflow() { throw EOverflow("Floating point overflow"); }
}  // namespace fp
