/*
 * Derives the title from the running executable's path, without its directory and last suffix:
 * "/opt/a.b.c" gives "a.b".
 */
#include "platform/qt/application_title.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace platform {

QString ApplicationTitle() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

}  // namespace platform
