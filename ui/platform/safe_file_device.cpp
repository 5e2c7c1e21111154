/*
 * Gathers what a Qt writer sends and passes it in blocks to a SafeFileWriter that open() creates.
 * writeData() fills pending_, Flush() empties it into the writer, and Commit() sends the rest
 * before it finishes the file. Closing or destroying the device without a commit gives the new
 * file up. The first error stays in failure_ and makes later writes and the commit fail.
 */
#include "ui/platform/safe_file_device.h"

#include <QFile>

#include <cerrno>

#include "safe_files/file_error.h"
#include "safe_files/safe_file_writer.h"

namespace {

// Qt's writers hand over a few bytes at a time; each write to the file is a system call.
constexpr std::size_t kBlockBytes = 256 * 1024;

}  // namespace

SafeFileDevice::SafeFileDevice(const QString& path) : path_(QFile::encodeName(path).toStdString()) {}

SafeFileDevice::~SafeFileDevice() = default;  // the writer removes an uncommitted file

bool SafeFileDevice::open(OpenMode mode) {
    // ReadWrite is refused as well, since it contains ReadOnly. writer_ stays set after close(),
    // so a device serves one save.
    if ((mode & ReadOnly) || !(mode & WriteOnly) || writer_) return false;
    try {
        writer_ = std::make_unique<safe_files::SafeFileWriter>(path_);
    } catch (const safe_files::FileError& error) {
        return Failed(error);
    }
    return QIODevice::open(mode | Unbuffered);
}

void SafeFileDevice::close() {
    if (writer_) writer_->Discard();
    QIODevice::close();
}

bool SafeFileDevice::Failed(const std::exception& error) {
    if (!failure_) failure_ = QString::fromUtf8(error.what());
    setErrorString(*failure_);
    if (writer_) writer_->Discard();
    return false;
}

bool SafeFileDevice::Flush() {
    if (failure_) return false;
    try {
        writer_->Write(pending_);
    } catch (const safe_files::FileError& error) {
        return Failed(error);
    }
    pending_.clear();
    return true;
}

qint64 SafeFileDevice::readData(char*, qint64) { return -1; }

qint64 SafeFileDevice::writeData(const char* data, qint64 size) {
    if (failure_ || !writer_) return -1;
    pending_.append(data, static_cast<std::size_t>(size));
    if (pending_.size() >= kBlockBytes && !Flush()) return -1;
    return size;
}

bool SafeFileDevice::Commit() {
    if (!writer_ || failure_ || !Flush()) return false;
    try {
        writer_->Commit();
    } catch (const safe_files::FileError& error) {
        return Failed(error);
    }
    // The base close, because the device's own close() would call Discard() on the committed
    // writer.
    QIODevice::close();
    return true;
}

QString SafeFileDevice::Reason() const {
    // EIO stands in when no error was recorded, as when `write` itself gave up.
    return failure_ ? *failure_ : QString::fromUtf8(safe_files::SystemReason(EIO));
}

bool SaveThroughSafeFile(const QString& path, const std::function<bool(QIODevice&)>& write, QString* error) {
    SafeFileDevice device(path);
    const bool saved = device.open(QIODevice::WriteOnly) && write(device) && device.Commit();
    if (!saved && error != nullptr) *error = QStringLiteral("无法写入文件“%1”：%2。").arg(path, device.Reason());
    return saved;
}
