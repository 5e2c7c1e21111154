#pragma once

#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace safe_files {
class SafeFileWriter;
}

// Qt's writers (the PDF, the pictures) writing into a new file that replaces
// the target only once it is complete (safe_files::SafeFileWriter): a failed
// or interrupted save leaves the old file as it was and nothing else behind.
// Sequential, write-only; writes are gathered into large blocks.
class SafeFileDevice : public QIODevice {
public:
    explicit SafeFileDevice(const QString& path);
    ~SafeFileDevice() override;

    // Creates the new file (only QIODevice::WriteOnly). False when the
    // target is refused or the file cannot be created; Reason() says why.
    bool open(OpenMode mode) override;
    bool isSequential() const override { return true; }
    // Without Commit() the new file is removed.
    void close() override;

    // Puts the new file in the target's place. False when anything written
    // failed or the file cannot be put there; Reason() says why.
    bool Commit();
    // Why the save failed (Chinese, without the file's name).
    QString Reason() const;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool Flush();
    bool Failed(const std::exception& error);

    std::string path_;
    std::unique_ptr<safe_files::SafeFileWriter> writer_;
    std::string pending_;
    std::optional<QString> failure_;
};

// Writes a file with `write` (given the open device; false when it failed)
// and puts it in place. On failure *error (when given) is
// "无法写入文件“<path>”：<reason>。" and the old file is as it was.
bool SaveThroughSafeFile(const QString& path, const std::function<bool(QIODevice&)>& write, QString* error);
