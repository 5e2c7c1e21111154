/*
 * Converts text between UTF-8 bytes and Qt's UTF-16, cutting long cell texts as bytes before any
 * decoding.
 */
#include "ui/platform/text_conversion.h"

#include <QStringDecoder>

QString QStringFromText(std::string_view text) {
    // Stateless makes a sequence left incomplete at the end U+FFFD instead of holding it back for
    // another call.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

std::string TextFromQString(const QString& text) { return text.toStdString(); }

QString ShownCellText(std::string_view text) {
    // Past this return text[1024] exists, so the loop may read it; a three-byte character starting
    // at byte 1023 moves end to 1023.
    if (text.size() <= kShownCellBytes) return QStringFromText(text);
    // Cut before a lead byte, so that no character is split into U+FFFD.
    std::size_t end = kShownCellBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return QStringFromText(text.substr(0, end)) + QChar(0x2026);
}
