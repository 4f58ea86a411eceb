#include "trend/TrendImageFile.h"

#include "trend/RecordFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>

#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

namespace trend {

namespace {

// Names tried for the new file before giving up; each is random, so a second
// one is needed only when another file happens to bear the first.
constexpr int kNameTries = 8;

// A new file beside `target`, made for the picture and opened; none when it
// cannot be made, with the reason in `reason`.
std::unique_ptr<RecordFile> NewFileBeside(const QFileInfo& target, QString& reason)
{
    for (int tries = 0; tries < kNameTries; ++tries) {
        const QString name = QStringLiteral("%1/.%2.%3.part")
                                 .arg(target.absolutePath(), target.fileName(),
                                      QString::number(QRandomGenerator::global()->generate64(), 36));
        auto file = std::make_unique<RecordFile>(name);
        if (!file->Open()) {
            reason = file->ErrorText();
            return nullptr;
        }
        if (file->created())
            return file;
        file->Abandon();  // another file of that name, left as it was
    }
    reason = RecordFileFailure{RecordFileProblem::Other, {}}.Text();
    return nullptr;
}

}  // namespace

QString WithPngSuffix(const QString& path)
{
    return path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".png");
}

QString WritePngFile(const QImage& image, const QString& path)
{
    // A file renamed over a device or a pipe would replace it.
    const QFileInfo existing(path);
    if (existing.exists() && !existing.isFile())
        return existing.isDir() ? QStringLiteral("这是一个文件夹") : QStringLiteral("这不是一个普通文件");

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter encoder(&buffer, "png");
    if (!encoder.write(image))
        return encoder.errorString();

    // The picture is written into a file of its own, which takes the name
    // only once every byte of it has been written and put on the disk: a
    // disk that fills up on the way leaves the file named as it was.
    QString reason;
    const std::unique_ptr<RecordFile> part = NewFileBeside(existing, reason);
    if (!part)
        return reason;
    part->Append(std::string_view(png.constData(), static_cast<size_t>(png.size())));
    if (!part->Close()) {
        QFile::remove(part->path());
        return part->ErrorText();
    }
    if (existing.exists())
        QFile::setPermissions(part->path(), existing.permissions());
    std::error_code error;
    std::filesystem::rename(QFileInfo(part->path()).filesystemFilePath(), existing.filesystemFilePath(), error);
    if (error) {
        QFile::remove(part->path());
        return RecordFileFailure{RecordFileProblem::Other, QString::fromLocal8Bit(error.message().c_str())}.Text();
    }
    return {};
}

}  // namespace trend
