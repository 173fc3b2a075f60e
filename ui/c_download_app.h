// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ui/application.h"

// The application object: initialises sockets and runs the main dialog as the whole user
// interface; the program ends when the dialog closes.
class CDownloadApp : public platform::Application {
  public:
    using SocketsInit = bool (*)();

    // initSockets: prepares the sockets layer; the platform's by default.
    explicit CDownloadApp(SocketsInit initSockets = nullptr);

  protected:
    bool InitInstance() override;
    const platform::MessageMap& GetMessageMap() const override { return messageMap_; }

  private:
    SocketsInit initSockets_;

    static const platform::MessageMap messageMap_;
};
