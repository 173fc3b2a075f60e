// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/failure_text.h"

#include <new>

namespace sender {

// Gives the exception's own text, except for std::bad_alloc and classes derived from it, which get
// advice on freeing memory.
std::string FailureText(const std::exception& error) {
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return "The program ran out of memory. Close other programs, or send to fewer targets "
               "at once (-j), and send again.";
    return error.what();
}

}  // namespace sender
