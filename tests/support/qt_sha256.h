#pragma once

// SHA-256 by Qt's QCryptographicHash, as the window's tests and benchmarks
// hand it to the run record: the 32 raw digest bytes.

#include <QByteArrayView>
#include <QCryptographicHash>
#include <string>
#include <string_view>

namespace testing_support {

inline std::string QtSha256(std::string_view bytes) {
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toStdString();
}

}  // namespace testing_support
