/*
 * Turns a program path into a title, for example "/opt/gROUPS.v2.exe" into "Groups".
 */
#include "ui/platform/application_title.h"

#include <QFileInfo>

QString DefaultApplicationTitle(const QString& programPath) {
    QString name = QFileInfo(programPath).fileName();
    const qsizetype stop = name.indexOf(QLatin1Char('.'));
    if (stop >= 0) name.truncate(stop);
    name = name.toLower();
    // A name such as ".x" is cut to nothing, which leaves no first character to change.
    if (!name.isEmpty()) name[0] = name[0].toUpper();
    return name;
}
