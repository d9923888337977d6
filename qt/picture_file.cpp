/*
 * Saves a picture by giving SavePictureFile a sink that passes its create, write and commit calls
 * to ReplacementFile, which answers with an empty string for success and the system's reason
 * otherwise.
 */
#include "picture_file.h"

#include "replacement_file.h"

#include <QByteArray>
#include <QFile>

namespace tamrin {

namespace {

// The picture's file system on Qt: ReplacementFile, with Qt's names and texts.
class ReplacementFileSink final : public PictureFileSink {
public:
    std::string Create(std::u16string_view fileName) override {
        return file_.Create(QFile::encodeName(QString::fromUtf16(fileName.data(), fileName.size())))
            .toStdString();
    }
    std::string Write(std::span<const std::uint8_t> bytes) override {
        // fromRawData wraps the caller's bytes without copying them, which holds because
        // ReplacementFile::Write is done with them before it returns.
        return file_
            .Write(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                           qsizetype(bytes.size())))
            .toStdString();
    }
    std::string Commit() override { return file_.Commit().toStdString(); }

private:
    ReplacementFile file_;
};

}  // namespace

void SavePictureToFile(const PixelGrid& picture, const QString& fileName) {
    // Going out of scope, even by an exception, closes the file and removes a temporary name that
    // Commit has not used up.
    ReplacementFileSink sink;
    SavePictureFile(picture,
                    std::u16string_view(reinterpret_cast<const char16_t*>(fileName.utf16()),
                                        std::size_t(fileName.size())),
                    kLinuxFileNames, sink);
}

}  // namespace tamrin
