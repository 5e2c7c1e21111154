/*
 * Picks an installed Chinese face by family name and builds an upright font of normal weight from
 * it. The preferred names are tried in order before the whole family list is searched.
 */
#include "ui/platform/fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

QString SongStyleFamily() {
    const QStringList families = QFontDatabase::families();
    for (const char* preferred : {"Noto Serif CJK SC", "Noto Serif SC", "Noto Serif CJK TC", "Noto Serif CJK JP"}) {
        if (families.contains(QLatin1String(preferred))) return QLatin1String(preferred);
    }
    QString anyCjk;
    for (const QString& family : families) {
        if (!family.contains(QLatin1String("CJK"), Qt::CaseInsensitive)) continue;
        // The first serif CJK face wins at once; one without "Serif" is only kept in case none
        // follows.
        if (family.contains(QLatin1String("Serif"), Qt::CaseInsensitive)) return family;
        if (anyCjk.isEmpty()) anyCjk = family;
    }
    return anyCjk;  // empty: the default face, with Qt's own fallback for the ideographs
}

}  // namespace

QFont SongStyleFont(int pixelHeight) {
    QFont font;
    const QString family = SongStyleFamily();
    if (!family.isEmpty()) font.setFamily(family);
    font.setPixelSize(pixelHeight);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}
