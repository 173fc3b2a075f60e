#pragma once

namespace platform {

class Edit;

// Offers the machine's ports as completions while the user types into edit, where the
// platform lists ports for a text box; elsewhere it does nothing. The edit still takes any
// text. Call it once edit is bound.
void AttachPortCompleter(Edit& edit);

}  // namespace platform
