// Build step: writes a C++ source holding the window icon's PNG pictures as
// premultiplied ARGB32 pixels (the table window_icon_pixels.h declares),
// decoded by Qt's own PNG reader, so that the window shows the same pixels.
//
//   embed_icon_pixels OUTPUT.cpp PICTURE.png...   (each PNG square)

#include <QImage>
#include <QSaveFile>
#include <QString>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: embed_icon_pixels OUTPUT.cpp PICTURE.png...\n");
        return 2;
    }
    QByteArray source =
        "// Made by embed_icon_pixels from the window icon's PNG pictures; do not edit.\n"
        "#include \"ui/platform/window_icon_pixels.h\"\n\nnamespace {\n";
    QByteArray table = "const WindowIconPicture kWindowIconPictures[] = {\n";
    for (int i = 2; i < argc; ++i) {
        const QImage picture(QString::fromLocal8Bit(argv[i]));
        if (picture.isNull() || picture.width() != picture.height()) {
            std::fprintf(stderr, "embed_icon_pixels: %s is not a square picture Qt can read\n", argv[i]);
            return 1;
        }
        const QImage pixels = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QByteArray name = "kPixels" + QByteArray::number(i - 2);
        source += "alignas(16) const std::uint32_t " + name + "[] = {";
        for (int y = 0; y < pixels.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
            for (int x = 0; x < pixels.width(); ++x) {
                source +=
                    (x % 8 == 0 ? "\n    0x" : " 0x") + QByteArray::number(row[x], 16).rightJustified(8, '0') + "u,";
            }
        }
        source += "\n};\n";
        table += "    {" + QByteArray::number(pixels.width()) + ", " + name + "},\n";
    }
    source += "}  // namespace\n\n" + table +
              "};\nconst std::size_t kWindowIconPictureCount = " + QByteArray::number(argc - 2) + ";\n";
    QSaveFile output(QString::fromLocal8Bit(argv[1]));
    if (!output.open(QIODevice::WriteOnly) || output.write(source) != source.size() || !output.commit()) {
        std::fprintf(stderr, "embed_icon_pixels: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
