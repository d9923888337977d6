#include "picture_file.h"

#include "bmp_writer.h"
#include "picture_file_name.h"
#include "replacement_file.h"

#include <QByteArray>
#include <QFile>

namespace tamrin {

FileCreateError::FileCreateError(const QString& fileName, const QString& reason)
    : std::runtime_error(CannotCreateFileMessage(fileName.toStdU16String(), reason.toStdString())) {
}

void SavePictureToFile(const PixelGrid& picture, const QString& fileName) {
    const std::u16string_view name(reinterpret_cast<const char16_t*>(fileName.utf16()),
                                   std::size_t(fileName.size()));
    if (const char* why = WhyNoPictureFileName(name))
        throw FileCreateError(fileName, QString::fromUtf8(why));

    // Encoded first and handed over in one write.
    const std::vector<std::uint8_t> encoded = EncodeBmp(picture);
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(encoded.data()),
                                                     qsizetype(encoded.size()));
    ReplacementFile file;
    QString failure = file.Create(QFile::encodeName(fileName));
    if (failure.isEmpty())
        failure = file.Write(bytes);
    if (failure.isEmpty())
        failure = file.Commit();
    if (!failure.isEmpty())
        throw FileCreateError(fileName, failure);
}

}  // namespace tamrin
