// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

namespace platform {

class Dialog;
class Icon;

// Painting of a window's client area, from inside its Paint handler: made at the start of
// the handler, it ends the painting when it goes.
class PaintContext {
  public:
    // The half's native painter.
    struct Impl;

    explicit PaintContext(Dialog& window);
    ~PaintContext();
    PaintContext(const PaintContext&) = delete;
    PaintContext& operator=(const PaintContext&) = delete;

    // Draws icon at its large size with its top left corner at (x, y) of the client area.
    void DrawIcon(int x, int y, const Icon& icon);

    // For the platform's halves.
    Impl& GetImpl() const { return *impl_; }

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
