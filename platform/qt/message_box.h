#pragma once

#include <QString>

class QWidget;

namespace platform {

enum class MessageIcon { None, Warning };

// Shows a modal box with text as it stands, a single OK button and caption, owned by owner
// or, when owner is null, by no window. Returns when the user has closed it.
void ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, MessageIcon icon);

}  // namespace platform
