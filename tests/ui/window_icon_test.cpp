// The window icon is built from pixels made when the program is built: every
// size shows exactly the pixels of the packaged PNG picture, as it did when
// the pictures were decoded at start.

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace {

TEST(WindowIcon, EverySizeShowsThePackagedPicturePixelForPixel) {
    const QIcon icon = QApplication::windowIcon();
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString path = QStringLiteral(GROUPING_ICONS_DIR "/%1x%1.png").arg(size);
        const QImage packaged(path);
        ASSERT_FALSE(packaged.isNull()) << path.toStdString();
        // What a pixmap made from the decoded picture shows, as the desktop receives it.
        const QImage expected = QPixmap::fromImage(packaged).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage shown = icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(shown.size(), QSize(size, size));
        EXPECT_EQ(shown, expected) << size;
    }
}

}  // namespace
